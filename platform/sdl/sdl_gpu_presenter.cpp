// Showing the screen on a GPU: a whole-number enlargement into a texture
// with nearest pixels, then that texture drawn smoothly at the exact size.

#include <algorithm>

#include "platform/sdl/sdl_presenters.h"

namespace orv {

namespace {

// The smallest whole multiple of `source` that reaches `target`, within `max`.
int WholeFactor(int target, int source, int max) {
  // Rounds up, so the later smooth step only shrinks: a target of 1440 from 320 gives 5, not 4.
  int factor = std::max(1, (target + source - 1) / source);
  // A `max` of 0 means no known limit. The outer max keeps the factor at 1 when the source alone
  // exceeds the limit.
  if (max > 0) factor = std::max(1, std::min(factor, max / source));
  return factor;
}

class GpuPresenter final : public Presenter {
 public:
  explicit GpuPresenter(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
      max_width_ = info.max_texture_width;
      max_height_ = info.max_texture_height;
    }
    targets_ = SDL_RenderTargetSupported(renderer_);
  }

  ~GpuPresenter() override {
    // Textures go first, because destroying the renderer frees them too and would leave these
    // pointers dangling.
    DestroyTextures();
    SDL_DestroyRenderer(renderer_);
  }

  void Show(const RgbImage& image) override {
    if (image.width != width_ || image.height != height_) DestroyTextures();
    Upload(image);
    Draw();
  }

  // The image is ignored: source_ still holds the last frame, and an enlargement that still fits
  // is reused.
  void Redraw(const RgbImage&) override { Draw(); }

  void Restore(const RgbImage& image) override {
    // Show alone would keep textures of an unchanged size, so both are dropped to force new ones.
    DestroyTextures();
    Show(image);
  }

 private:
  void DestroyTextures() {
    if (scaled_) SDL_DestroyTexture(scaled_);
    if (source_) SDL_DestroyTexture(source_);
    scaled_ = source_ = nullptr;
    width_ = height_ = scaled_width_ = scaled_height_ = 0;
  }

  void Upload(const RgbImage& image) {
    if (image.width <= 0 || image.height <= 0) return;
    if (!source_) {
      source_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                  image.width, image.height);
      // The size stays 0 here, so the next Show tries again.
      if (!source_) return;
      SDL_SetTextureScaleMode(source_, SDL_ScaleModeNearest);
      width_ = image.width;
      height_ = image.height;
    }
    SDL_UpdateTexture(source_, nullptr, image.rgb.data(), image.width * 3);
    // Scaled repeats the enlargement at the next Draw.
    scaled_current_ = false;
  }

  // The whole-number enlargement for an output rectangle; null when the
  // renderer cannot draw into textures (the source is then drawn directly).
  SDL_Texture* Scaled(const SDL_Rect& output) {
    if (!targets_) return nullptr;
    // Each axis has its own factor: 320 x 200 shown at 1440 x 1080 takes 5 and 6, a texture of
    // 1600 x 1200. Draw calls this only with a source, so neither divisor is 0.
    const int width = width_ * WholeFactor(output.w, width_, max_width_);
    const int height = height_ * WholeFactor(output.h, height_, max_height_);
    if (!scaled_ || width != scaled_width_ || height != scaled_height_) {
      if (scaled_) SDL_DestroyTexture(scaled_);
      scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, width,
                                  height);
      if (!scaled_) {
        // Not tried again by this presenter; Draw then stretches the source itself, with nearest
        // pixels.
        targets_ = false;
        return nullptr;
      }
      SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
      scaled_width_ = width;
      scaled_height_ = height;
      scaled_current_ = false;
    }
    if (!scaled_current_) {
      SDL_SetRenderTarget(renderer_, scaled_);
      SDL_RenderCopy(renderer_, source_, nullptr, nullptr);
      // Back to the window, or Draw's copy would land in the texture it reads from.
      SDL_SetRenderTarget(renderer_, nullptr);
      scaled_current_ = true;
    }
    return scaled_;
  }

  void Draw() {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    // Blackens the bars around the picture, and the whole window while there is no source.
    SDL_RenderClear(renderer_);
    if (source_) {
      const SDL_Rect output = AspectRectangle(width, height);
      SDL_Texture* scaled = Scaled(output);
      SDL_RenderCopy(renderer_, scaled ? scaled : source_, nullptr, &output);
    }
    SDL_RenderPresent(renderer_);
  }

  SDL_Renderer* renderer_;
  bool targets_ = false;
  int max_width_ = 0, max_height_ = 0;
  SDL_Texture* source_ = nullptr;
  // Size of source_, 0 while there is none.
  int width_ = 0, height_ = 0;
  SDL_Texture* scaled_ = nullptr;
  int scaled_width_ = 0, scaled_height_ = 0;
  // Whether scaled_ holds the frame now in source_.
  bool scaled_current_ = false;
};

}  // namespace

std::unique_ptr<Presenter> MakeGpuPresenter(SDL_Renderer* renderer) {
  return std::make_unique<GpuPresenter>(renderer);
}

}  // namespace orv
