// Numbers printed as the machine prints them, a table of values and their text.

#include <gtest/gtest.h>

#include "platform/display/display.h"

namespace orv {
namespace {

TEST(NumberFormatTest, Table) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {53, " 53"},
      {0, " 0"},
      {-0.0, " 0"},
      {0.5, " .5"},
      {-1, "-1"},
      {-0.25, "-.25"},
      {100, " 100"},
      {32767, " 32767"},
      {-32768, "-32768"},
      {1234567, " 1234567"},
      {1.0 / 3, " .3333333"},           // 7 significant digits
      {2.0 / 3, " .6666667"},           // rounded
      {123.456789, " 123.4568"},
      {9999999.6, " 1E+07"},            // rounding carries into the next digit
      {12345678, " 1.234568E+07"},
      {-12345678, "-1.234568E+07"},
      {1.0 / 30, " 3.333333E-02"},      // fixed form would need 8 places
      {0.001, " .001"},
      {0.0000001, " .0000001"},
      {0.00000001, " 1E-08"},
      {1.5e-20, " 1.5E-20"},
      {static_cast<float>(0.1), " .1"},  // a single-precision value prints as typed
  };
  for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace orv
