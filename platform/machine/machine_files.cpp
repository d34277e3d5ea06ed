// The machine's file operations: channels opened and closed, items read
// and written, each at its cost in emulated time.

#include "platform/core/pacing.h"
#include "platform/machine/machine.h"

namespace orv {

void Machine::OpenFile(const std::string& name, FileMode mode, int channel) {
  Step();
  files_.OpenFile(name, mode, channel);
  Spend(pacing::kOperation);
}

void Machine::CloseFile(int channel) {
  Step();
  files_.CloseFile(channel);
  Spend(pacing::kOperation);
}

bool Machine::AtEndOfFile(int channel) {
  // Nothing but a read changes the answer: a poll like any other.
  Step(Operation::Poll);
  const bool at_end = files_.AtEndOfFile(channel);
  QuietPoll();
  return at_end;
}

void Machine::ReadItem(int channel, int16_t& value) {
  Step();
  files_.ReadItem(channel, value);
  Spend(pacing::kFileItem);
}

void Machine::ReadItem(int channel, float& value) {
  Step();
  files_.ReadItem(channel, value);
  Spend(pacing::kFileItem);
}

void Machine::ReadItem(int channel, std::string& value) {
  Step();
  files_.ReadItem(channel, value);
  Spend(pacing::kFileItem);
}

void Machine::WriteItem(int channel, int16_t value) {
  Step();
  files_.WriteItem(channel, value);
  Spend(pacing::kFileItem);
}

void Machine::WriteItem(int channel, float value) {
  Step();
  files_.WriteItem(channel, value);
  Spend(pacing::kFileItem);
}

}  // namespace orv
