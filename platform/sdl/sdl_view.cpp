#include "platform/sdl/sdl_view.h"

#include <algorithm>

namespace orv {

namespace {

constexpr int kDefaultScale = 4;  // 1280 x 960

// The default window as large as 4 x 320 by 4 x 240, but no larger than
// the desktop has room for.
int WindowScale(const SdlOptions& options) {
  if (options.scale > 0) return options.scale;
  int scale = kDefaultScale;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
    while (scale > 1 && (320 * scale > usable.w || 240 * scale > usable.h)) --scale;
  return scale;
}

// The smallest whole multiple of `source` that reaches `target`, within `max`.
int WholeFactor(int target, int source, int max) {
  int factor = std::max(1, (target + source - 1) / source);
  if (max > 0) factor = std::max(1, std::min(factor, max / source));
  return factor;
}

}  // namespace

SDL_Rect AspectRectangle(int output_width, int output_height) {
  int width = output_width, height = output_width * 3 / 4;
  if (height > output_height) {
    height = output_height;
    width = output_height * 4 / 3;
  }
  return SDL_Rect{(output_width - width) / 2, (output_height - height) / 2, width, height};
}

std::unique_ptr<SdlView> SdlView::Open(const SdlOptions& options, std::string& error) {
  const int scale = WindowScale(options);
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* window = SDL_CreateWindow("Orvantis", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        320 * scale, 240 * scale, flags);
  if (!window) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(window, 320, 240);
  // No vsync: a frame is shown when the machine presents it, and presenting
  // never blocks the program or queues frames behind each other.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    error = SDL_GetError();
    SDL_DestroyWindow(window);
    return nullptr;
  }
  return std::unique_ptr<SdlView>(new SdlView(window, renderer));
}

SdlView::SdlView(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    max_texture_width_ = info.max_texture_width;
    max_texture_height_ = info.max_texture_height;
  }
  targets_ = SDL_RenderTargetSupported(renderer_);
  Redraw();  // black until the first frame
}

SdlView::~SdlView() {
  DestroyTextures();
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
}

void SdlView::DestroyTextures() {
  if (scaled_) SDL_DestroyTexture(scaled_);
  if (source_) SDL_DestroyTexture(source_);
  scaled_ = source_ = nullptr;
  scaled_width_ = scaled_height_ = 0;
  scaled_current_ = false;
}

void SdlView::Show(RgbImage image) {
  const bool same_size = image.width == shown_.width && image.height == shown_.height;
  shown_ = std::move(image);
  if (!same_size) DestroyTextures();
  Upload();
  Redraw();
}

void SdlView::Restore() {
  DestroyTextures();
  Upload();
  Redraw();
}

void SdlView::Upload() {
  if (shown_.width <= 0 || shown_.height <= 0) return;
  if (!source_) {
    source_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                shown_.width, shown_.height);
    if (!source_) return;
    SDL_SetTextureScaleMode(source_, SDL_ScaleModeNearest);
  }
  SDL_UpdateTexture(source_, nullptr, shown_.rgb.data(), shown_.width * 3);
  scaled_current_ = false;
}

SDL_Texture* SdlView::Scaled(const SDL_Rect& output) {
  if (!targets_) return nullptr;
  const int width = shown_.width * WholeFactor(output.w, shown_.width, max_texture_width_);
  const int height = shown_.height * WholeFactor(output.h, shown_.height, max_texture_height_);
  if (!scaled_ || width != scaled_width_ || height != scaled_height_) {
    if (scaled_) SDL_DestroyTexture(scaled_);
    scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!scaled_) {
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
    SDL_SetRenderTarget(renderer_, nullptr);
    scaled_current_ = true;
  }
  return scaled_;
}

void SdlView::Redraw() {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (source_) {
    const SDL_Rect output = AspectRectangle(width, height);
    SDL_Texture* scaled = Scaled(output);
    SDL_RenderCopy(renderer_, scaled ? scaled : source_, nullptr, &output);
  }
  SDL_RenderPresent(renderer_);
}

void SdlView::ToggleFullscreen() {
  const bool fullscreen = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
  SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  Redraw();
}

}  // namespace orv
