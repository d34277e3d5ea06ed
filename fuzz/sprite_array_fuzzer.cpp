// Any bytes as a sprite-array file, read as the loading stage reads its
// picture: number items into an image array of 4226 elements from index
// 1, until it is full or the file fails. Then what was read (the rest of
// the array zero) is put on the screen at a table of places, as the game
// does and beyond.
//
// Clean ends of the reading: 62 (too few items) and 6 (an item beyond 16
// bits). Clean ends of PutImage: it draws, or gives 5 or 9 and leaves the
// screen as it was. When it draws, only the image's own rectangle changes,
// and a copy shows the image's bytes there.

#include <vector>

#include "fuzz/fuzz_support.h"

namespace orv::fuzz {

namespace {

constexpr const char* kFileName = "sprite.ary";
constexpr int kFirst = 1, kLast = 4226;

struct Placement {
  int index;
  int x, y;
  PutAction action;
  bool viewport;  // the playfield's viewport instead of the whole screen
};

constexpr Placement kPlacements[] = {
    {1, 65, 80, PutAction::Xor, false},  // the loading picture
    {1, 0, 0, PutAction::Copy, false},
    {1, 319, 199, PutAction::Copy, false},
    {1, -1, 0, PutAction::Copy, false},
    {1, 0, -1, PutAction::Xor, false},
    {1, 5, 5, PutAction::Copy, true},    // left of and above the viewport
    {1, 150, 100, PutAction::Xor, true},
    {kLast - 1, 0, 0, PutAction::Copy, false},
    {kLast, 0, 0, PutAction::Copy, false},
    {kFirst - 1, 0, 0, PutAction::Copy, false},
};

void ReadSpriteArray(Machine& m, const std::string& path, ImageArray& array) {
  m.OpenFile(path, FileMode::Read, 1);
  try {
    for (int n = kFirst; n <= kLast; ++n) m.ReadItem(1, array[n]);
  } catch (const RuntimeError& e) {
    RequireErrorIn(e, {kInputPastEnd, kOverflow}, "reading a sprite array");
  }
  m.CloseFile(1);
}

uint8_t ImageByte(const ImageArray& array, int index, int i) {
  const uint16_t word = static_cast<uint16_t>(array[index + 2 + i / 2]);
  return static_cast<uint8_t>(i % 2 ? word >> 8 : word & 0xFF);
}

void CheckDrawn(const Machine& m, const std::vector<uint8_t>& before, const ImageArray& array,
                const Placement& p) {
  const int w = array[p.index] / 8, h = array[p.index + 1];
  const auto& after = m.display().pixels();
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const size_t at = static_cast<size_t>(y) * 320 + x;
      const bool inside = x >= p.x && x < p.x + w && y >= p.y && y < p.y + h;
      if (!inside && after[at] != before[at]) Finding("PutImage drew outside its image");
      if (inside && p.action == PutAction::Copy &&
          after[at] != ImageByte(array, p.index, (y - p.y) * w + (x - p.x)))
        Finding("PutImage copied a wrong pixel");
    }
  }
}

void Put(Machine& m, const ImageArray& array, const Placement& p) {
  if (p.viewport)
    m.SetViewport(10, 10, 300, 150);
  else
    m.ResetViewport();
  const auto& pixels = m.display().pixels();
  const std::vector<uint8_t> before(pixels.begin(), pixels.end());
  try {
    m.PutImage(array, p.index, p.x, p.y, p.action);
  } catch (const RuntimeError& e) {
    RequireErrorIn(e, {kIllegalFunctionCall, kSubscriptOutOfRange}, "PutImage");
    if (!std::equal(before.begin(), before.end(), pixels.begin()))
      Finding("PutImage drew before its error");
    return;
  }
  CheckDrawn(m, before, array, p);
}

}  // namespace

}  // namespace orv::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv::fuzz;
  const std::string path = WriteInput(kFileName, data, size);
  FreshMachine fresh;
  orv::Machine& m = fresh.machine;
  orv::ImageArray array(kFirst, kLast);
  ReadSpriteArray(m, path, array);
  for (const Placement& p : kPlacements) Put(m, array, p);
  return 0;
}
