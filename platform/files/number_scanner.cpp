// Scanning a number item character by character, keeping the longest numeric prefix.

#include "platform/files/number_scanner.h"

#include <algorithm>

namespace orv {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsExponentMark(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

}  // namespace

void NumberScanner::TakeDigit(int digit, bool fraction) {
  has_digit_ = true;
  if (digits_.empty() && digit == 0) {
    if (fraction) --scale_;  // a leading zero after the point still shifts the value
    return;
  }
  if (digits_.size() < kKeptDigits) {
    digits_ += static_cast<char>('0' + digit);
    if (fraction) --scale_;
    return;
  }
  if (digit != 0) more_digits_ = true;
  if (!fraction) ++scale_;  // an integer digit beyond those kept still counts as a power of ten
}

bool NumberScanner::Take(char c) {
  switch (part_) {
    case Part::Start:
      if (c == '+' || c == '-') {
        negative_ = c == '-';
        part_ = Part::Sign;
        return true;
      }
      [[fallthrough]];
    case Part::Sign:
    case Part::Integer:
      if (IsDigit(c)) {
        TakeDigit(c - '0', false);
        part_ = Part::Integer;
        return true;
      }
      if (c == '.') {
        part_ = Part::Fraction;
        return true;
      }
      break;
    case Part::Fraction:
      if (IsDigit(c)) {
        TakeDigit(c - '0', true);
        return true;
      }
      break;
    case Part::ExponentMark:
      if (c == '+' || c == '-') {
        exponent_negative_ = c == '-';
        part_ = Part::ExponentSign;
        return true;
      }
      [[fallthrough]];
    case Part::ExponentSign:
    case Part::Exponent:
      if (IsDigit(c)) {
        exponent_has_digit_ = true;
        exponent_ = std::min(exponent_ * 10 + (c - '0'), kExponentLimit);
        part_ = Part::Exponent;
        return true;
      }
      part_ = Part::Done;
      return false;
    case Part::Done:
      return false;
  }
  // After the mantissa only an exponent may follow, and only after a digit.
  if (has_digit_ && IsExponentMark(c)) {
    part_ = Part::ExponentMark;
    return true;
  }
  part_ = Part::Done;
  return false;
}

std::string NumberScanner::Text() const {
  if (digits_.empty()) return "0";
  // The later digits that are not all zero stand as one digit 1 after
  // those kept: the value lies between the same two neighbours as before.
  int64_t exponent = scale_ - (more_digits_ ? 1 : 0);
  if (exponent_has_digit_) exponent += exponent_negative_ ? -exponent_ : exponent_;
  exponent = std::clamp(exponent, -kExponentLimit, kExponentLimit);
  return (negative_ ? "-" : "") + digits_ + (more_digits_ ? "1" : "") + "e" +
         std::to_string(exponent);
}

}  // namespace orv
