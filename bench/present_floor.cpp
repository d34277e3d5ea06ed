// The floor of presenting: the least a window can cost that shows a fresh
// 320 x 200 frame 18 times a second, the rate at which things move in a
// game. It uploads a new frame, stretches it over the window and presents
// it, and does nothing else.
//
//   present_floor [--scale N] [--fps F] [--seconds S] [--surface]
//
// The window is N x 320 by N x 240 (default 4: 1280 x 960, the game's
// default). It runs for S seconds (default: until the window is closed).
// It presents through SDL's renderer as SDL chooses it, or with --surface
// through the window's own surface (the cheapest way without a GPU).

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  int scale = 4, fps = 18;
  double seconds = 0;
  bool surface = false;
  for (int i = 1; i < argc; ++i) {
    const bool value = i + 1 < argc;
    if (!std::strcmp(argv[i], "--surface")) surface = true;
    else if (!std::strcmp(argv[i], "--scale") && value) scale = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--fps") && value) fps = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--seconds") && value) seconds = std::atof(argv[++i]);
    else return 2;
  }
  if (scale < 1 || fps < 1) return 2;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "present_floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  if (surface) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Window* window = SDL_CreateWindow("present floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        320 * scale, 240 * scale, 0);
  SDL_Renderer* renderer = window && !surface ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  SDL_Surface* target = window && surface ? SDL_GetWindowSurface(window) : nullptr;
  // The frame in the pixel format it is shown in, so that showing it is a plain stretch.
  SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(
      0, 320, 200, 32, target ? target->format->format : Uint32{SDL_PIXELFORMAT_RGB888});
  if (!window || !frame || (!surface && !renderer) || (surface && !target)) {
    std::fprintf(stderr, "present_floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Texture* texture = nullptr;
  if (renderer) {
    SDL_RendererInfo info;
    SDL_GetRendererInfo(renderer, &info);
    std::printf("renderer %s\n", info.name);
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, 320, 200);
  } else {
    std::printf("window surface\n");
  }
  std::fflush(stdout);

  const Uint64 frequency = SDL_GetPerformanceFrequency();
  const Uint64 start = SDL_GetPerformanceCounter();
  for (Uint64 n = 0;; ++n) {
    SDL_Event event;
    while (SDL_PollEvent(&event))
      if (event.type == SDL_QUIT) return 0;
    const double now = static_cast<double>(SDL_GetPerformanceCounter() - start) / frequency;
    if (seconds > 0 && now >= seconds) break;
    // A fresh frame: a band that moves down one row a frame.
    auto* pixels = static_cast<unsigned char*>(frame->pixels);
    for (int y = 0; y < 200; ++y)
      std::memset(pixels + y * frame->pitch, (static_cast<Uint64>(y) + n) % 200 < 20 ? 255 : 0, 320 * 4);
    if (renderer) {
      SDL_UpdateTexture(texture, nullptr, frame->pixels, frame->pitch);
      SDL_RenderClear(renderer);
      SDL_RenderCopy(renderer, texture, nullptr, nullptr);
      SDL_RenderPresent(renderer);
    } else {
      SDL_BlitScaled(frame, nullptr, SDL_GetWindowSurface(window), nullptr);
      SDL_UpdateWindowSurface(window);
    }
    const double next = static_cast<double>(n + 1) / fps;
    const double wait = next - static_cast<double>(SDL_GetPerformanceCounter() - start) / frequency;
    if (wait > 0) SDL_Delay(static_cast<Uint32>(wait * 1000));
  }
  SDL_Quit();
  return 0;
}
