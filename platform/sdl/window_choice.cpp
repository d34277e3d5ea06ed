// The window a run opens: its size and place from the options, the settings, the displays.

#include "platform/sdl/window_choice.h"

#include <SDL_video.h>

#include <algorithm>

namespace orv {

namespace {

constexpr int kDefaultScale = 4;  // 1280 x 960
// A remembered place counts while this much of the window's top lies on a
// display: enough to take hold of it and move it.
constexpr int kGrip = 64;

bool FitsOn(const std::vector<SDL_Rect>& displays, int width, int height) {
  return displays.empty() || std::any_of(displays.begin(), displays.end(), [&](const SDL_Rect& d) {
           return width <= d.w && height <= d.h;
         });
}

bool Reachable(const std::vector<SDL_Rect>& displays, int x, int y, int width) {
  const SDL_Rect grip{x, y, std::min(width, kGrip), kGrip / 2};
  return std::any_of(displays.begin(), displays.end(), [&](const SDL_Rect& d) {
    SDL_Rect overlap;
    return SDL_IntersectRect(&grip, &d, &overlap) && overlap.w * 2 >= grip.w && overlap.h * 2 >= grip.h;
  });
}

}  // namespace

WindowPlace ChooseWindowPlace(int scale, const RememberedSettings& remembered,
                              const std::vector<SDL_Rect>& displays) {
  WindowPlace place;
  if (scale > 0) {
    place.width = 320 * scale;
    place.height = 240 * scale;
  } else if (remembered.width && remembered.height &&
             FitsOn(displays, *remembered.width, *remembered.height)) {
    place.width = *remembered.width;
    place.height = *remembered.height;
  } else {
    // As large as 4 x 320 by 4 x 240, but no larger than the main display
    // has room for.
    int fit = kDefaultScale;
    if (!displays.empty())
      while (fit > 1 && (320 * fit > displays[0].w || 240 * fit > displays[0].h)) --fit;
    place.width = 320 * fit;
    place.height = 240 * fit;
  }
  if (remembered.x && remembered.y && Reachable(displays, *remembered.x, *remembered.y, place.width)) {
    place.x = remembered.x;
    place.y = remembered.y;
  }
  return place;
}

std::vector<SDL_Rect> UsableDisplayAreas() {
  std::vector<SDL_Rect> areas;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect area;
    if (SDL_GetDisplayUsableBounds(i, &area) == 0) areas.push_back(area);
  }
  return areas;
}

}  // namespace orv
