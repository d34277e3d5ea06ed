// Sequential files on channels 1 to 255. A file to read is read through
// the item reader; a file to write is kept in memory and replaces the old
// file (in the store) only when its channel is closed.

#include "platform/files/files.h"

#include <cmath>
#include <cstdlib>

#include "platform/core/errors.h"
#include "platform/display/number_format.h"
#include "platform/files/item_reader.h"

namespace orv {

// The mode decides which of the last two fields is in use: a channel for reading has a reader, one
// for writing gathers its text in `contents`.
struct Files::Channel {
  FileMode mode = FileMode::Read;
  std::string name;
  std::unique_ptr<ItemReader> reader;  // reading
  std::string contents;                // writing: everything written so far
};

namespace {

void CheckChannelNumber(int channel) {
  if (channel < Files::kFirstChannel || channel > Files::kLastChannel) Fail(kBadFileNumber);
}

}  // namespace

Files::Files(FileStore& store) : store_(store) {}

Files::~Files() = default;

// The mode is checked last, so a closed channel gives 52 whatever the caller wanted, and 54 means
// that it is open the other way.
Files::Channel& Files::Open(int channel, FileMode mode) {
  CheckChannelNumber(channel);
  auto it = channels_.find(channel);
  if (it == channels_.end()) Fail(kBadFileNumber);
  if (it->second->mode != mode) Fail(kBadFileMode);
  return *it->second;
}

void Files::OpenFile(const std::string& name, FileMode mode, int channel) {
  CheckChannelNumber(channel);
  if (channels_.count(channel)) Fail(kBadFileNumber);
  auto opened = std::make_unique<Channel>();
  opened->mode = mode;
  opened->name = name;
  if (mode == FileMode::Read) {
    opened->reader = store_.ReadItemsOf(name);
  } else if (name.empty() || name.find('\0') != std::string::npos) {
    // A bad name to write is refused at the open; otherwise it would come out only at the close,
    // after all the writing.
    Fail(kFileNotFound);
  }
  // Entered last, so a failed open leaves the channel free.
  channels_[channel] = std::move(opened);
}

void Files::CloseFile(int channel) {
  CheckChannelNumber(channel);
  auto it = channels_.find(channel);
  if (it == channels_.end()) return;
  std::unique_ptr<Channel> closing = std::move(it->second);
  // The channel leaves the map before the save, so it is closed even when Save fails.
  channels_.erase(it);
  if (closing->mode != FileMode::Write) return;
  // Cleared first, so that a failing Save does not leave the answer of an earlier one standing.
  last_save_merged_ = false;
  last_save_merged_ = !store_.Save(closing->name, closing->contents);
}

void Files::CloseAll() { channels_.clear(); }

bool Files::AtEndOfFile(int channel) { return Open(channel, FileMode::Read).reader->AtEnd(); }

int16_t IntegerOf(const std::string& number) {
  const double read = std::strtod(number.c_str(), nullptr);
  const double rounded = std::nearbyint(read);  // halves to even
  // Tested after rounding: 32767.4 becomes 32767 and fits, 32767.5 becomes 32768 and fails,
  // -32768.5 becomes -32768 and fits. Written as a negation, the test also refuses a NaN.
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) Fail(kOverflow);
  return static_cast<int16_t>(rounded);
}

void Files::ReadItem(int channel, int16_t& value) {
  value = IntegerOf(Open(channel, FileMode::Read).reader->ReadNumber());
}

void Files::ReadItem(int channel, float& value) {
  const std::string number = Open(channel, FileMode::Read).reader->ReadNumber();
  const float read = std::strtof(number.c_str(), nullptr);
  // strtof gives infinity for a number too large for a float, such as 1e39; `value` is then left
  // as it was.
  if (std::isinf(read)) Fail(kOverflow);
  value = read;
}

void Files::ReadItem(int channel, std::string& value) {
  value = Open(channel, FileMode::Read).reader->ReadString();
}

void Files::Write(int channel, double value) {
  // The blank keeps this number apart from the next one.
  Open(channel, FileMode::Write).contents += FormatNumber(value) + " ";
}

void Files::WriteItem(int channel, int16_t value) { Write(channel, value); }

void Files::WriteItem(int channel, float value) { Write(channel, value); }

}  // namespace orv
