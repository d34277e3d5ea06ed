#pragma once
// The number format of PRINT, on the screen and in files (PRINT #).

#include <string>

namespace orv {

// A sign position (blank or minus), up to 7 significant digits, no decimal
// point for an integral value, no zero before the point of a fraction.
// Without the trailing blank.
std::string FormatNumber(double value);

}  // namespace orv
