#pragma once
// Screen image files (.gra): a 7-byte header, then the bytes of screen
// memory it counts. The header is the byte 0xFD and three little-endian
// words: the segment and the offset the bytes were saved from (0xA000 and
// 0 for the screen) and their count. The machine's LoadScreen and
// SaveScreen and the tools that make and read the game's pictures all use
// this one definition.

#include <cstddef>
#include <cstdint>
#include <string>

namespace orv::screen_file {

inline constexpr uint8_t kMark = 0xFD;
inline constexpr unsigned kScreenSegment = 0xA000;
inline constexpr size_t kHeaderBytes = 7;
// The count of a whole 320 x 200 screen, one byte a pixel.
inline constexpr unsigned kWholeScreen = 64000;

// The header of a file that holds `length` bytes saved from `offset` of the screen.
inline std::string Header(unsigned offset, unsigned length) {
  std::string header(1, static_cast<char>(kMark));
  for (unsigned word : {kScreenSegment, offset, length}) {
    header += static_cast<char>(word & 0xFF);
    header += static_cast<char>((word >> 8) & 0xFF);
  }
  return header;
}

// The count of bytes that the header of `file` gives; the file holds at
// least the header.
inline size_t Length(const std::string& file) {
  return static_cast<uint8_t>(file[5]) | static_cast<size_t>(static_cast<uint8_t>(file[6])) << 8;
}

}  // namespace orv::screen_file
