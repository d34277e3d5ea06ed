#pragma once
// The window: shows an RGB image of the screen (320 x 200 graphics or the
// 720 x 400 text screen) at 4:3, letterboxed in black. The image is first
// enlarged by whole numbers of pixels (crisp), then smoothly to the exact
// size, so that every pixel keeps its shape on any window size.

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/render.h"
#include "platform/sdl/sdl_host.h"

namespace orv {

class SdlView {
 public:
  // Null with SDL's reason in `error` when no window can be opened.
  static std::unique_ptr<SdlView> Open(const SdlOptions& options, std::string& error);
  ~SdlView();
  SdlView(const SdlView&) = delete;
  SdlView& operator=(const SdlView&) = delete;

  // Uploads the image and shows it.
  void Show(RgbImage image);
  // Shows the last image again (the window was resized or uncovered).
  void Redraw();
  // The renderer lost its textures: upload the last image afresh.
  void Restore();
  void ToggleFullscreen();

 private:
  SdlView(SDL_Window* window, SDL_Renderer* renderer);
  void Upload();
  // The integer-scaled copy for an output rectangle; null when the
  // renderer cannot draw into textures (then the source is drawn directly).
  SDL_Texture* Scaled(const SDL_Rect& output);
  void DestroyTextures();

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  bool targets_ = false;
  int max_texture_width_ = 0, max_texture_height_ = 0;
  RgbImage shown_;
  SDL_Texture* source_ = nullptr;
  SDL_Texture* scaled_ = nullptr;
  int scaled_width_ = 0, scaled_height_ = 0;
  bool scaled_current_ = false;
};

// The largest 4:3 rectangle centred in an output of the given size.
SDL_Rect AspectRectangle(int output_width, int output_height);

}  // namespace orv
