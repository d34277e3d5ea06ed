#pragma once
// The game's picture formats: an image in the get/put layout of an image
// array (width x 8, height, then the pixel bytes two to a word, the earlier
// pixel in the low byte), sprite-array text files that hold such words one
// item each, and screen files (a 7-byte header and the 64000 screen bytes).

#include <cstdint>
#include <string>
#include <vector>

#include "tools/assetmaker/indexed_png.h"

namespace orv::assets {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;

// The number of words an image of w x h pixels fills: 2 + ceil(w*h / 2).
int ImageWords(int width, int height);

std::vector<int16_t> EncodeImage(const IndexedImage& image);

// Decodes the images that follow one another from the first word on. Stops
// at the end of the words, or at the first pair that is no image header;
// `rest` is set to the number of words left over there.
std::vector<IndexedImage> DecodeImages(const std::vector<int16_t>& words, size_t* rest = nullptr);

// Sprite-array text: 16 numbers a line, comma-separated, lines ending in
// CR LF, the numbers as signed 16-bit values.
std::string FormatSpriteArray(const std::vector<int16_t>& words);
// Reads numbers separated by blanks, commas or line ends, up to the end or
// a byte 26; a number outside -32768 to 32767 or anything else is refused.
std::vector<int16_t> ParseSpriteArray(const std::string& text, const std::string& path);

// A whole screen: the header of platform/files/screen_file.h, then the 64000 bytes.
std::string FormatScreenFile(const IndexedImage& screen);
// Takes the bytes of the header's length (the first 64000 of them, if it
// says more); a file shorter than its header says is refused.
IndexedImage ParseScreenFile(const std::string& bytes, const std::string& path);

std::string ReadFileBytes(const std::string& path);
// Writes to a temporary name and renames, so that a failed build leaves
// no half-written data file behind.
void WriteFileBytes(const std::string& path, const std::string& bytes);

// A line that is empty or only blanks: a line end (CR LF, CR or LF) at the
// very start, or right after another one. The game reads such a line as an
// item of its own (0, or the empty string). The line end that closes the
// last line is no empty line.
bool HasEmptyLine(const std::string& bytes);
// Writes a file of items (sprite arrays, records, numbers) as
// WriteFileBytes does; one with an empty line is refused.
void WriteItemFile(const std::string& path, const std::string& bytes);

}  // namespace orv::assets
