// The window: its size and scale, the choice of presenter, fullscreen, and showing a frame.

#include "platform/sdl/sdl_view.h"

#include <cstring>
#include <filesystem>

namespace orv {

namespace {

// The renderer draws with the processor: SDL's own software renderer, or
// OpenGL on a software rasteriser (no GPU, a virtual display).
bool RastersInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if (info.flags & SDL_RENDERER_SOFTWARE) return true;
  if (std::strncmp(info.name, "opengl", 6) != 0 || !SDL_GL_GetCurrentContext()) return false;
  using GetString = const unsigned char* (*)(unsigned);
  auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!get_string) return false;
  constexpr unsigned kGlRenderer = 0x1F01;
  const auto* name = reinterpret_cast<const char*>(get_string(kGlRenderer));
  if (!name) return false;
  for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
    if (std::strstr(name, software)) return true;
  return false;
}

// The machine has a GPU that a renderer could draw with: a DRM render node,
// or the device of a driver that has none. Without one SDL's renderer could
// only be OpenGL on a software rasteriser, and merely trying it would load
// the rasteriser for good (about 80 MiB resident and a thread per core).
bool MayHaveGpu() {
  namespace fs = std::filesystem;
  std::error_code error;
  for (const fs::directory_entry& node : fs::directory_iterator("/dev/dri", error))
    if (node.path().filename().string().starts_with("renderD")) return true;
  return fs::exists("/dev/nvidia0", error);
}

std::unique_ptr<Presenter> ChoosePresenter(SDL_Window* window, std::string& error) {
  // No vsync: a frame is shown when the machine presents it, and presenting
  // never blocks the program or queues frames behind each other.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  // A renderer the player asks for by SDL's own variable is taken as it is.
  const char* asked = SDL_getenv("SDL_RENDER_DRIVER");
  const bool insist = asked && SDL_strcasecmp(asked, "software") != 0;
  if (insist || MayHaveGpu()) {
    if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0)) {
      if (insist || !RastersInSoftware(renderer)) return MakeGpuPresenter(renderer);
      SDL_DestroyRenderer(renderer);
    }
  }
  if (std::unique_ptr<Presenter> presenter = MakeSurfacePresenter(window, error)) return presenter;
  if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0)) return MakeGpuPresenter(renderer);
  error = SDL_GetError();
  return nullptr;
}

void SetIcon(SDL_Window* window, const WindowIcon& icon) {
  if (!icon.rgba) return;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint8_t*>(icon.rgba), icon.width, icon.height, 32, 4 * icon.width, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return;  // the desktop's default icon, then
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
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

std::unique_ptr<SdlView> SdlView::Open(const WindowPlace& place, bool fullscreen, const WindowIcon& icon,
                                       std::string& error) {
  // High-density screens: the drawable has all their pixels, and both
  // presenters scale the picture to the drawable's size.
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  const int x = place.x.value_or(SDL_WINDOWPOS_CENTERED);
  const int y = place.y.value_or(SDL_WINDOWPOS_CENTERED);
  SDL_Window* window = SDL_CreateWindow("Orvantis", x, y, place.width, place.height, flags);
  if (!window) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(window, 320, 240);
  SetIcon(window, icon);
  std::unique_ptr<Presenter> presenter = ChoosePresenter(window, error);
  if (!presenter) {
    SDL_DestroyWindow(window);
    return nullptr;
  }
  return std::unique_ptr<SdlView>(new SdlView(window, std::move(presenter), place));
}

SdlView::SdlView(SDL_Window* window, std::unique_ptr<Presenter> presenter, const WindowPlace& asked)
    : window_(window), presenter_(std::move(presenter)), windowed_(asked) {
  NotePlace();
  Redraw();  // black until the first frame
}

SdlView::~SdlView() {
  presenter_.reset();
  SDL_DestroyWindow(window_);
}

void SdlView::Show(RgbImage image) {
  shown_ = std::move(image);
  presenter_->Show(shown_);
}

void SdlView::Redraw() { presenter_->Redraw(shown_); }

void SdlView::Restore() { presenter_->Restore(shown_); }

void SdlView::ToggleFullscreen() {
  const bool leaving = fullscreen();
  NotePlace();
  SDL_SetWindowFullscreen(window_, leaving ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  // SDL takes the window for as large as the screen until the window
  // manager gives it back its own size; without one nobody does, and
  // the window would be drawn, and remembered, at the screen's size.
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  if (leaving && (width != windowed_.width || height != windowed_.height))
    SDL_SetWindowSize(window_, windowed_.width, windowed_.height);
  Redraw();
}

bool SdlView::fullscreen() const { return SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN; }

void SdlView::SetKeyboardGrab(bool grab) { SDL_SetWindowKeyboardGrab(window_, grab ? SDL_TRUE : SDL_FALSE); }

void SdlView::NotePlace() {
  const Uint32 flags = SDL_GetWindowFlags(window_);
  if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) return;
  // A new window's frame (its title bar and borders) goes where it is
  // asked for, while SDL tells where the inside of the window is: the
  // place noted is the frame's, so that the next run opens where this one
  // was left and not a title bar lower.
  int x = 0, y = 0, top = 0, left = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  if (SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr) != 0) top = left = 0;
  windowed_.x = x - left;
  windowed_.y = y - top;
  SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
}

}  // namespace orv
