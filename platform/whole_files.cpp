// Placeholder: whole-file reads and writes are being written.
#include "platform/errors.h"
#include "platform/files.h"

namespace orv {

std::string Files::ReadWhole(const std::string&, size_t) { Fail(kFileNotFound); }
void Files::WriteWhole(const std::string&, const std::string&) {}

}  // namespace orv
