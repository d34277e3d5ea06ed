#pragma once
// The window: shows an RGB image of the screen (320 x 200 graphics or the
// 720 x 400 text screen) crisply at 4:3, letterboxed in black, on the GPU
// when there is one and on the processor when there is none.

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/display/render.h"
#include "platform/sdl/sdl_host.h"
#include "platform/sdl/sdl_presenters.h"

namespace orv {

class SdlView {
 public:
  // Null with SDL's reason in `error` when no window can be opened.
  static std::unique_ptr<SdlView> Open(const SdlOptions& options, std::string& error);
  ~SdlView();
  SdlView(const SdlView&) = delete;
  SdlView& operator=(const SdlView&) = delete;

  // Shows a new image.
  void Show(RgbImage image);
  // Shows the last image again (the window was resized or uncovered).
  void Redraw();
  // The renderer lost its textures: upload the last image afresh.
  void Restore();
  void ToggleFullscreen();

 private:
  SdlView(SDL_Window* window, std::unique_ptr<Presenter> presenter);

  SDL_Window* window_;
  std::unique_ptr<Presenter> presenter_;
  RgbImage shown_;
};

}  // namespace orv
