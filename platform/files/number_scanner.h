#pragma once
// Follows the characters of a number item one at a time and keeps the
// longest prefix that is a number: sign, digits, point, digits, then an
// exponent (E or D, sign, digits). What follows the prefix is ignored, so
// "12abc" reads as 12 and "abc" as 0. The value is the whole digit string's:
// strtod and strtof round the text it gives exactly as they would round the
// whole item. Of a very long item only the first 800 significant digits
// are kept and one more that says whether any later digit is not zero,
// which is all that correct rounding to double precision can depend on;
// so a number of any length takes constant memory.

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
  // More than the 767 significant digits of the longest exact value of a
  // point halfway between two doubles.
  static constexpr size_t kKeptDigits = 800;
  static constexpr int64_t kExponentLimit = 1000000;

  void TakeDigit(int digit, bool fraction);

  Part part_ = Part::Start;
  bool negative_ = false;
  bool has_digit_ = false;
  std::string digits_;      // significant digits, without leading zeros
  bool more_digits_ = false;  // a digit that is not zero follows those kept
  int64_t scale_ = 0;       // value = digits_ * 10^(scale_ + exponent)
  int64_t exponent_ = 0;
  bool exponent_negative_ = false;
  bool exponent_has_digit_ = false;
};

}  // namespace orv
