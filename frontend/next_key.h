#pragma once
// How the front end waits for a key: it polls ReadKey until a key arrives.
// A key is one character, or NUL and the scan code of an extended key.

#include <string>

#include "platform/machine/machine.h"

namespace orv {

// The character that Enter types: carriage return.
inline constexpr int kEnterCode = 13;

// Polls the keyboard, without a pause, until a key arrives.
std::string NextKey(Machine& m);

}  // namespace orv
