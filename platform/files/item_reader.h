#pragma once
// Reads the items of a sequential file as INPUT # does: numbers and
// strings separated by blanks, commas and line ends. An empty line is an
// empty item (0, or the empty string), not skipped. A byte 26 ends the
// file. The file is read through a small buffer, never whole, and only up
// to a limit, beyond which it counts as ended; a string item keeps at most
// 32767 characters (the longest string there is). So no file, however
// large or broken, exhausts memory or holds a run up.

#include <cstdio>
#include <string>
#include <vector>

namespace orv {

class ItemReader {
 public:
  static constexpr size_t kMaxString = 32767;

  // Takes ownership; reads at most `limit` bytes of the file.
  ItemReader(std::FILE* file, size_t limit);
  explicit ItemReader(std::string bytes);  // a file held in memory
  ~ItemReader();
  ItemReader(const ItemReader&) = delete;
  ItemReader& operator=(const ItemReader&) = delete;

  // No character left, or a byte 26 next.
  bool AtEnd();

  // The next number item as text that strtod/strtof read exactly ("0" when
  // the item has no numeric prefix, "123e-2" for "1.23"). At the end: 62.
  std::string ReadNumber();
  // The next string item. At the end: 62.
  std::string ReadString();

 private:
  int Peek();   // the next byte, or -1 at the end (also at a byte 26)
  void Next();
  void SkipBlanks();
  // Blanks, then one comma or one line end (CR, CR LF or LF).
  void ConsumeSeparator();

  std::FILE* file_ = nullptr;  // none: the whole file is in the buffer
  size_t unread_ = 0;          // bytes of the file that may still be read
  std::vector<unsigned char> buffer_;
  size_t position_ = 0;
  size_t filled_ = 0;
  bool ended_ = false;
};

}  // namespace orv
