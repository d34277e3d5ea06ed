#pragma once
// The window a run opens: its size from --scale, else the one remembered
// when the desktop has room for it, else the default; its place the one
// remembered while that is still on a display (a screen may have gone).

#include <SDL_rect.h>

#include <vector>

#include "platform/sdl/settings.h"
#include "platform/sdl/sdl_view.h"

namespace orv {

// `scale`: a multiple of 320 x 240 asked for on the command line (0: none).
// `displays`: the usable area of each display, the first the main one.
WindowPlace ChooseWindowPlace(int scale, const RememberedSettings& remembered,
                              const std::vector<SDL_Rect>& displays);

// The usable areas of the displays SDL's video knows.
std::vector<SDL_Rect> UsableDisplayAreas();

}  // namespace orv
