// The number format of printed numbers: a sign position, up to 7
// significant digits, fixed notation while it fits in 7 digit positions,
// otherwise d.ddddddE+xx.

#include "platform/display/number_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace orv {

namespace {

constexpr int kDigits = 7;

std::string FormatMagnitude(double magnitude) {
  if (std::isnan(magnitude)) return "NaN";
  if (std::isinf(magnitude)) return "Inf";
  if (magnitude == 0) return "0";

  // Round to 7 significant digits: "d.ddddddE+xx".
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.*e", kDigits - 1, magnitude);
  std::string mantissa;
  const char* p = buffer;
  for (; *p && *p != 'e'; ++p)
    if (*p != '.') mantissa += *p;
  int exponent = std::atoi(p + 1);
  while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
  const int digits = static_cast<int>(mantissa.size());

  if (exponent >= 0 && exponent < kDigits) {  // integral part fits
    if (digits <= exponent + 1) return mantissa + std::string(exponent + 1 - digits, '0');
    return mantissa.substr(0, exponent + 1) + "." + mantissa.substr(exponent + 1);
  }
  if (exponent < 0 && -exponent - 1 + digits <= kDigits)  // a fraction that fits
    return std::string(".").append(-exponent - 1, '0').append(mantissa);

  std::string out = mantissa.substr(0, 1);
  if (digits > 1) out.append(".").append(mantissa, 1);
  char tail[16];
  std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return out + tail;
}

}  // namespace

std::string FormatNumber(double value) {
  return std::string(std::signbit(value) && value != 0 ? "-" : " ")
      .append(FormatMagnitude(std::fabs(value)));
}

}  // namespace orv
