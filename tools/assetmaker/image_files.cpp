// The game's picture formats: image arrays, sprite-array files and screen files.

#include "tools/assetmaker/image_files.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/files/screen_file.h"

namespace orv::assets {

// Converts pictures between index pixels and the game's two storage forms, and moves whole files
// to and from disk. A picture becomes 16-bit words in EncodeImage, the words become number text in
// FormatSpriteArray, and ParseSpriteArray with DecodeImages takes the way back; screens go
// straight between pixels and bytes. The formatters return strings and touch no file, so writing
// is a separate step, where WriteItemFile adds a check for empty lines. Faults found here are
// thrown as ToolError. ImageWords gives the size that DecodeImages steps by: 3 x 3 pixels need 2 +
// (9 + 1) / 2 = 7 words.
int ImageWords(int width, int height) { return 2 + (width * height + 1) / 2; }

std::vector<int16_t> EncodeImage(const IndexedImage& image) {
  // The header stores width x 8 in a signed word: 4095 gives 32760, which fits, while 4096 would
  // give 32768.
  if (image.width * 8 > 32767) throw ToolError("an image may be at most 4095 pixels wide");
  std::vector<int16_t> words = {int16_t(image.width * 8), int16_t(image.height)};
  const auto& p = image.pixels;
  for (size_t i = 0; i < p.size(); i += 2) {
    // Pixels 1 and 2 become 2 << 8 | 1 = 513. With an odd pixel count the last word gets 0 as its
    // high byte.
    unsigned low = p[i], high = i + 1 < p.size() ? p[i + 1] : 0;
    words.push_back(static_cast<int16_t>(static_cast<uint16_t>(high << 8 | low)));
  }
  return words;
}

std::vector<IndexedImage> DecodeImages(const std::vector<int16_t>& words, size_t* rest) {
  std::vector<IndexedImage> images;
  size_t at = 0;
  while (at + 2 <= words.size()) {
    int w8 = words[at], h = words[at + 1];
    if (w8 <= 0 || w8 % 8 != 0 || h <= 0) break;
    int w = w8 / 8;
    size_t need = size_t(ImageWords(w, h));
    // An image cut short is not decoded; its header and pixels count towards `rest`.
    if (at + need > words.size()) break;
    IndexedImage image(w, h);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
      auto word = static_cast<uint16_t>(words[at + 2 + i / 2]);
      image.pixels[i] = static_cast<uint8_t>(i % 2 == 0 ? word & 0xFF : word >> 8);
    }
    images.push_back(std::move(image));
    at += need;
  }
  if (rest) *rest = words.size() - at;
  return images;
}

std::string FormatSpriteArray(const std::vector<int16_t>& words) {
  std::string out;
  for (size_t i = 0; i < words.size(); ++i) {
    out += std::to_string(words[i]);
    // The last word closes its line even when the line is not full, so 17 words give one line of
    // 16 and one of 1, with no empty line after them.
    bool line_end = i % 16 == 15 || i + 1 == words.size();
    out += line_end ? "\r\n" : ",";
  }
  return out;
}

// Runs of separators count as one, so "5,,6" yields two words, not a zero between them.
std::vector<int16_t> ParseSpriteArray(const std::string& text, const std::string& path) {
  std::vector<int16_t> words;
  size_t i = 0;
  auto separator = [](char c) { return c == ' ' || c == ',' || c == '\r' || c == '\n' || c == '\t'; };
  while (i < text.size() && text[i] != 26) {
    if (separator(text[i])) { ++i; continue; }
    size_t start = i;
    if (text[i] == '-' || text[i] == '+') ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    // A sign alone moves `i` one past `start` and so has no digits; "12-3" fails the next test,
    // since '-' does not separate.
    bool digits = i > start + (text[start] == '-' || text[start] == '+');
    if (!digits || (i < text.size() && !separator(text[i]) && text[i] != 26)) {
      throw ToolError(path + ": item " + std::to_string(words.size() + 1) +
                      " is not a whole number");
    }
    long v = std::stol(text.substr(start, i - start));
    if (v < -32768 || v > 32767) {
      throw ToolError(path + ": item " + std::to_string(words.size() + 1) +
                      " does not fit a 16-bit word");
    }
    words.push_back(static_cast<int16_t>(v));
  }
  return words;
}

std::string FormatScreenFile(const IndexedImage& screen) {
  if (screen.width != kScreenWidth || screen.height != kScreenHeight) {
    throw ToolError("a screen picture must be 320 x 200 pixels");
  }
  std::string out = screen_file::Header(0, static_cast<unsigned>(screen.pixels.size()));
  out.append(screen.pixels.begin(), screen.pixels.end());
  return out;
}

IndexedImage ParseScreenFile(const std::string& bytes, const std::string& path) {
  constexpr size_t kHeader = screen_file::kHeaderBytes;
  if (bytes.size() < kHeader) throw ToolError(path + ": too short for a screen file");
  size_t length = screen_file::Length(bytes);
  if (bytes.size() < kHeader + length) {
    throw ToolError(path + ": the header promises " + std::to_string(length) +
                    " bytes, the file holds " + std::to_string(bytes.size() - kHeader));
  }
  IndexedImage screen(kScreenWidth, kScreenHeight);
  // A header length below 64000 leaves the remaining pixels at index 0; bytes beyond the length
  // are ignored.
  size_t n = std::min(length, screen.pixels.size());
  std::copy(bytes.begin() + kHeader, bytes.begin() + long(kHeader + n), screen.pixels.begin());
  return screen;
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ToolError(path + ": cannot open the file");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  const std::string temporary = path + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), long(bytes.size()));
    // Closing before the test flushes the buffer, so a late write error is seen while the old file
    // is still in place. A failed open ends up in the same branch.
    out.close();
    if (!out) {
      std::remove(temporary.c_str());
      throw ToolError(path + ": cannot write the file");
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    throw ToolError(path + ": cannot replace the file");
  }
}

bool HasEmptyLine(const std::string& bytes) {
  bool line_has_text = false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      if (!line_has_text) return true;
      // CR LF is stepped over as one line end; otherwise its LF would look like an empty line.
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      line_has_text = false;
    } else if (c != ' ' && c != '\t') {
      line_has_text = true;
    }
  }
  return false;
}

void WriteItemFile(const std::string& path, const std::string& bytes) {
  // The check comes before any writing, so a refusal leaves an existing file as it was.
  if (HasEmptyLine(bytes)) {
    throw ToolError(path + ": an empty line, which the game would read as an item of its own");
  }
  WriteFileBytes(path, bytes);
}

}  // namespace orv::assets
