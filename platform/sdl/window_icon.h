#pragma once
// The picture the window shows as its icon.

#include <cstdint>

namespace orv {

// A picture of width x height pixels, 4 bytes each (red, green, blue,
// opacity), rows top to bottom.
struct WindowIcon {
  int width = 0, height = 0;
  const uint8_t* rgba = nullptr;  // none: the desktop's default icon
};

}  // namespace orv
