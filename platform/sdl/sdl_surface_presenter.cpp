// Showing the screen without a GPU: the processor enlarges the frame
// crisply straight into the window's surface.

#include <cstring>
#include <string>
#include <vector>

#include "platform/sdl/crisp_scaler.h"
#include "platform/sdl/sdl_presenters.h"

namespace orv {

namespace {

class SurfacePresenter final : public Presenter {
 public:
  explicit SurfacePresenter(SDL_Window* window) : window_(window) {}

  // A new frame: only what changed is enlarged and sent to the window
  // again; the surface keeps the rest from the frame before.
  void Show(const RgbImage& image) override { Draw(image, false); }
  void Redraw(const RgbImage& image) override { Draw(image, true); }

 private:
  void Draw(const RgbImage& image, bool whole) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);  // anew after a resize
    if (!surface) return;
    if (surface != surface_ || surface->w != width_ || surface->h != height_) {
      surface_ = surface, width_ = surface->w, height_ = surface->h;
      SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
      whole = true;
    }
    if (whole) scaler_.Forget();
    const SDL_Rect output = AspectRectangle(surface->w, surface->h);
    const std::vector<OutputRect>& written = image.width > 0 ? ScaleInto(image, surface, output) : none_;
    if (whole) {
      SDL_UpdateWindowSurface(window_);
      return;
    }
    rects_.clear();
    for (const OutputRect& r : written) rects_.push_back({output.x + r.x, output.y + r.y, r.width, r.height});
    if (!rects_.empty()) SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
  }

  // Straight into the surface when it has the scaler's pixel layout,
  // through a buffer and a converting copy of what was written when not.
  const std::vector<OutputRect>& ScaleInto(const RgbImage& image, SDL_Surface* surface, SDL_Rect output) {
    if (output.w <= 0 || output.h <= 0) return none_;
    if (surface->format->format == SDL_PIXELFORMAT_RGB888 && SDL_LockSurface(surface) == 0) {
      const int pitch = surface->pitch / 4;
      const size_t corner = static_cast<size_t>(output.y) * pitch + output.x;
      const std::vector<OutputRect>& written =
          scaler_.Scale(image, static_cast<uint32_t*>(surface->pixels) + corner, pitch, output.w, output.h);
      SDL_UnlockSurface(surface);
      return written;
    }
    buffer_.resize(static_cast<size_t>(output.w) * output.h);
    const std::vector<OutputRect>& written = scaler_.Scale(image, buffer_.data(), output.w, output.w, output.h);
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(buffer_.data(), output.w, output.h, 32,
                                                           output.w * 4, SDL_PIXELFORMAT_RGB888);
    if (!from) return none_;
    for (const OutputRect& r : written) {
      SDL_Rect source{r.x, r.y, r.width, r.height};
      SDL_Rect target{output.x + r.x, output.y + r.y, r.width, r.height};
      SDL_BlitSurface(from, &source, surface, &target);
    }
    SDL_FreeSurface(from);
    return written;
  }

  SDL_Window* window_;
  SDL_Surface* surface_ = nullptr;
  int width_ = 0, height_ = 0;
  CrispScaler scaler_;
  std::vector<uint32_t> buffer_;
  std::vector<SDL_Rect> rects_;
  const std::vector<OutputRect> none_;
};

}  // namespace

std::unique_ptr<Presenter> MakeSurfacePresenter(SDL_Window* window, std::string& error) {
  // The surface must be the window system's own, not one that SDL would
  // draw through a (software) renderer again.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!SDL_GetWindowSurface(window)) {
    error = SDL_GetError();
    return nullptr;
  }
  return std::make_unique<SurfacePresenter>(window);
}

}  // namespace orv
