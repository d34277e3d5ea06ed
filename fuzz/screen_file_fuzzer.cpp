// Any bytes as a screen file, loaded onto a screen that holds a known
// pattern. Clean ends: the file loads, or 54 for a file shorter than its
// header and length say. Either way the screen must hold the file's bytes
// from the top left on, as many as the length field gives and the file
// holds (64000 at most), and the pattern everywhere else.

#include <algorithm>

#include "fuzz/fuzz_support.h"
#include "platform/files/screen_file.h"

namespace orv::fuzz {

namespace {

constexpr const char* kFileName = "screen.gra";
constexpr size_t kHeader = orv::screen_file::kHeaderBytes;
constexpr size_t kScreenBytes = orv::screen_file::kWholeScreen;

uint8_t Pattern(size_t i) { return static_cast<uint8_t>(i * 7 + i / 320); }

void FillWithPattern(Machine& m) {
  std::vector<uint8_t> pattern(kScreenBytes);
  for (size_t i = 0; i < kScreenBytes; ++i) pattern[i] = Pattern(i);
  m.display().CopyToScreen(0, pattern.data(), pattern.size());
}

// How many of the file's screen bytes belong on the screen.
size_t BytesShown(const uint8_t* data, size_t size) {
  if (size < kHeader) return 0;
  const size_t length =
      orv::screen_file::Length(std::string(reinterpret_cast<const char*>(data), kHeader));
  return std::min({length, size - kHeader, kScreenBytes});
}

}  // namespace

}  // namespace orv::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv::fuzz;
  const std::string path = WriteInput(kFileName, data, size);
  FreshMachine fresh;
  orv::Machine& m = fresh.machine;
  FillWithPattern(m);
  try {
    m.LoadScreen(path, 0);
  } catch (const orv::RuntimeError& e) {
    RequireErrorIn(e, {orv::kBadFileMode}, "LoadScreen");
  }
  const size_t shown = BytesShown(data, size);
  const auto& pixels = m.display().pixels();
  for (size_t i = 0; i < kScreenBytes; ++i) {
    const uint8_t expected = i < shown ? data[kHeader + i] : Pattern(i);
    if (pixels[i] != expected) Finding("screen byte " + std::to_string(i) + " is wrong");
  }
  return 0;
}
