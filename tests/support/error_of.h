#pragma once
// The number of the run-time error that an operation raises.

#include "platform/core/errors.h"

namespace orv {

// The number of the run-time error that `operation` raises (0 when none).
inline int ErrorOf(auto&& operation) {
  try {
    operation();
  } catch (const RuntimeError& e) {
    return e.number();
  }
  return 0;
}

}  // namespace orv
