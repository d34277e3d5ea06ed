// Placeholder: files are being written.
#include "platform/files.h"

#include "platform/errors.h"

namespace orv {

// Behaves as if no file exists: opening fails with kFileNotFound, reads fail with kInputPastEnd,
// and writes and closes do nothing.
struct Files::Channel {};
Files::Files() {}
Files::~Files() {}
void Files::OpenFile(const std::string&, FileMode, int) { Fail(kFileNotFound); }
void Files::CloseFile(int) {}
void Files::CloseAll() {}
// True for any number, so a loop that tests it first never reaches ReadItem's failure.
bool Files::AtEndOfFile(int) { return true; }
void Files::ReadItem(int, int16_t&) { Fail(kInputPastEnd); }
void Files::ReadItem(int, float&) { Fail(kInputPastEnd); }
void Files::ReadItem(int, std::string&) { Fail(kInputPastEnd); }
void Files::WriteItem(int, int16_t) {}
void Files::WriteItem(int, float) {}

}  // namespace orv
