#pragma once
// Follows the characters of a number item one at a time and keeps the
// longest prefix that is a number: sign, digits, point, digits, then an
// exponent (E or D, sign, digits). What follows the prefix is ignored, so
// "12abc" reads as 12 and "abc" as 0. Only the first significant digits are
// kept, so a number of any length takes constant memory.

#include <cstdint>
#include <string>

namespace orv {

class NumberScanner {
 public:
  // Feeds the next character of the item; false once the numeric prefix
  // has ended (the rest of the item is then to be skipped).
  bool Take(char c);
  // The prefix's value as text for strtod/strtof: "0", or digits with a
  // decimal exponent such as "-15e-1".
  std::string Text() const;

 private:
  enum class Part { Start, Sign, Integer, Fraction, ExponentMark, ExponentSign, Exponent, Done };
  static constexpr size_t kKeptDigits = 24;
  static constexpr int64_t kExponentLimit = 1000000;

  void TakeDigit(int digit, bool fraction);

  Part part_ = Part::Start;
  bool negative_ = false;
  bool has_digit_ = false;
  std::string digits_;      // significant digits, without leading zeros
  int64_t scale_ = 0;       // value = digits_ * 10^(scale_ + exponent)
  int64_t exponent_ = 0;
  bool exponent_negative_ = false;
  bool exponent_has_digit_ = false;
};

}  // namespace orv
