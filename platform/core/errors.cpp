// Run-time errors: the error's text and the call that raises it.

#include "platform/core/errors.h"

namespace orv {

RuntimeError::RuntimeError(int number)
    : number_(number), text_("run-time error " + std::to_string(number)) {}

void Fail(int number) { throw RuntimeError(number); }

}  // namespace orv
