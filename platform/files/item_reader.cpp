// The item reader of sequential files: blanks, separators, number and string items, the end.

#include "platform/files/item_reader.h"

#include <algorithm>

#include "platform/core/errors.h"
#include "platform/files/number_scanner.h"

namespace orv {

namespace {

constexpr size_t kBufferBytes = 64 * 1024;
constexpr int kEndOfFileByte = 26;

bool IsBlank(int c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(int c) { return c == '\r' || c == '\n'; }

}  // namespace

ItemReader::ItemReader(std::FILE* file, size_t limit)
    : file_(file), unread_(limit), buffer_(kBufferBytes) {}

ItemReader::ItemReader(std::string bytes)
    : buffer_(bytes.begin(), bytes.end()), filled_(buffer_.size()) {}

ItemReader::~ItemReader() {
  if (file_) std::fclose(file_);
}

int ItemReader::Peek() {
  if (ended_) return -1;
  if (position_ == filled_) {
    filled_ = file_ ? std::fread(buffer_.data(), 1, std::min(buffer_.size(), unread_), file_) : 0;
    unread_ -= filled_;
    position_ = 0;
    if (filled_ == 0) {  // the end, or a read error: nothing more to read either way
      ended_ = true;
      return -1;
    }
  }
  const int c = buffer_[position_];
  if (c == kEndOfFileByte) {
    ended_ = true;
    return -1;
  }
  return c;
}

void ItemReader::Next() {
  if (Peek() >= 0) ++position_;
}

bool ItemReader::AtEnd() { return Peek() < 0; }

void ItemReader::SkipBlanks() {
  while (IsBlank(Peek())) Next();
}

void ItemReader::ConsumeSeparator() {
  SkipBlanks();
  const int c = Peek();
  if (c == ',' || c == '\n') {
    Next();
  } else if (c == '\r') {
    Next();
    if (Peek() == '\n') Next();
  }
}

std::string ItemReader::ReadNumber() {
  // Only blanks come before a number: an empty line is an empty item, 0.
  SkipBlanks();
  if (AtEnd()) Fail(kInputPastEnd);
  NumberScanner scanner;
  bool in_prefix = true;
  for (int c = Peek(); c >= 0 && !IsBlank(c) && c != ',' && !IsLineEnd(c); c = Peek()) {
    if (in_prefix) in_prefix = scanner.Take(static_cast<char>(c));
    Next();
  }
  ConsumeSeparator();
  return scanner.Text();
}

std::string ItemReader::ReadString() {
  SkipBlanks();
  if (AtEnd()) Fail(kInputPastEnd);
  std::string text;
  auto append = [&text](int c) {
    if (text.size() < kMaxString) text += static_cast<char>(c);
  };
  if (Peek() == '"') {
    // Quoted: up to the closing quote (or, when there is none, the line end).
    Next();
    for (int c = Peek(); c >= 0 && c != '"' && !IsLineEnd(c); c = Peek()) {
      append(c);
      Next();
    }
    if (Peek() == '"') Next();
  } else {
    for (int c = Peek(); c >= 0 && c != ',' && !IsLineEnd(c); c = Peek()) {
      append(c);
      Next();
    }
    while (!text.empty() && IsBlank(text.back())) text.pop_back();
  }
  ConsumeSeparator();
  return text;
}

}  // namespace orv
