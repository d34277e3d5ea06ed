#pragma once
// Sequential files on numbered channels, read and written item by item.
// Names are plain file names, opened and replaced through a file store
// (the current directory on disk, or a replay's).

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "platform/files/file_store.h"

namespace orv {

enum class FileMode { Read, Write };

// The 16-bit integer that INPUT # makes of a number item (as ItemReader
// gives it): rounded to the nearest, halves to even; 6 when it does not fit.
int16_t IntegerOf(const std::string& number);

class Files {
 public:
  static constexpr int kFirstChannel = 1, kLastChannel = 255;

  explicit Files(FileStore& store);
  ~Files();  // a channel still open for writing is discarded: the old file stays

  // Channels 1 to 255 (else error 52); a channel already open: 52. A file
  // to read that is missing (or no regular file): 53.
  // Writing truncates; the new contents replace the old file only when the
  // channel is closed, so a failed or interrupted write keeps the old file.
  void OpenFile(const std::string& name, FileMode mode, int channel);
  // A closed channel: nothing. A failed write: 61 (the channel is closed).
  void CloseFile(int channel);
  // The file of the last channel closed for writing was saved merged with
  // what another copy of the game had saved there meanwhile
  // (FileStore::MergeSaves): it holds something else than was written.
  bool last_save_merged() const { return last_save_merged_; }
  // Closes every channel at the program's end. What is still open for
  // writing then was cut short by an error: it is discarded, not written.
  void CloseAll();
  // No character left, or a byte 26 next. A closed channel 52, one open
  // for writing 54.
  bool AtEndOfFile(int channel);

  // Items as INPUT # reads them. Reading past the end: 62; a number that
  // does not fit the variable: 6; a closed channel 52, one open for
  // writing 54.
  void ReadItem(int channel, int16_t& value);
  void ReadItem(int channel, float& value);
  void ReadItem(int channel, std::string& value);

  // Numbers as PRINT # writes them with a trailing blank: no separator, no
  // line end. A closed channel 52, one open for reading 54.
  void WriteItem(int channel, int16_t value);
  void WriteItem(int channel, float value);

  FileStore& store() { return store_; }

 private:
  struct Channel;
  Channel& Open(int channel, FileMode mode);  // the open channel, checked for its mode
  void Write(int channel, double value);
  FileStore& store_;
  std::map<int, std::unique_ptr<Channel>> channels_;
  bool last_save_merged_ = false;
};

}  // namespace orv
