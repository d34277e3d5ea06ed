#pragma once
// What each operation costs in emulated time. On today's machines every
// drawing routine would be instant and the wipes, fades and ramps invisible,
// so the machine paces itself like a period PC: it adds these costs to its
// clock and waits whenever its clock runs ahead of the host's.
//
// Figures they give: a circle wipe (400 circles of radius 1 to 200) about
// 0.7 s, a line wipe (25 scrolls) about 0.4 s, the menu rings about 0.4 s,
// a palette fade of 64 steps about 0.9 s.

#include "platform/core/time.h"

namespace orv::pacing {

// One point of a line, circle or box outline, also when it is clipped away.
constexpr Nanos kPlottedPoint = 3100;
// One pixel of a filled box or a cleared screen area.
constexpr Nanos kFilledPixel = 500;
// One pixel of GetImage / PutImage / a screen-file copy.
constexpr Nanos kCopiedPixel = 100;
// Scrolling the text window by one row, per screen byte moved.
constexpr Nanos kScrolledByte = 250;
// One character printed (8 x 8 cell on the graphics screen or a text cell).
constexpr Nanos kCharacter = 20 * kMicrosecond;
// A palette write waits for the next vertical retrace.
constexpr Nanos kPaletteWrite = kFrame;
// One item read from or written to a sequential file.
constexpr Nanos kFileItem = 20 * kMicrosecond;
// Any other operation.
constexpr Nanos kOperation = 1 * kMicrosecond;

}  // namespace orv::pacing
