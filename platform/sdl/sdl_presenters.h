#pragma once
// The two ways the window shows the screen. Both enlarge crisply (whole
// numbers of pixels, then smoothly to the exact size) to the largest 4:3
// rectangle of the window, letterboxed in black.
//
// - On a GPU: the renderer enlarges the frame into a texture by a whole
//   number (nearest pixels), then draws that texture smoothly.
// - Without one (a software rasteriser, a remote or virtual display): the
//   processor does the same in one pass into the window's own surface,
//   which costs far less than rasterising the two passes in software.

#include <SDL.h>

#include <memory>

#include "platform/display/render.h"

namespace orv {

class Presenter {
 public:
  virtual ~Presenter() = default;
  // A new frame.
  virtual void Show(const RgbImage& image) = 0;
  // The same frame again: the window was resized or uncovered.
  virtual void Redraw(const RgbImage& image) = 0;
  // The renderer lost its textures.
  virtual void Restore(const RgbImage& image) { Show(image); }
};

// Takes over the renderer.
std::unique_ptr<Presenter> MakeGpuPresenter(SDL_Renderer* renderer);
// Null with SDL's reason in `error` when the window has no surface.
std::unique_ptr<Presenter> MakeSurfacePresenter(SDL_Window* window, std::string& error);

// The largest 4:3 rectangle centred in an output of the given size.
SDL_Rect AspectRectangle(int output_width, int output_height);

}  // namespace orv
