#pragma once
// The window: shows an RGB image of the screen (320 x 200 graphics or the
// 720 x 400 text screen) crisply at 4:3, letterboxed in black, on the GPU
// when there is one and on the processor when there is none.

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/display/render.h"
#include "platform/sdl/sdl_presenters.h"
#include "platform/sdl/window_icon.h"

namespace orv {

// Where the window goes and how large it is, in the desktop's coordinates
// (on a high-density screen the picture has more pixels than that).
struct WindowPlace {
  std::optional<int> x, y;  // none: in the middle of the first display
  int width = 0, height = 0;
  bool operator==(const WindowPlace&) const = default;
};

class SdlView {
 public:
  // Null with SDL's reason in `error` when no window can be opened.
  static std::unique_ptr<SdlView> Open(const WindowPlace& place, bool fullscreen, const WindowIcon& icon,
                                       std::string& error);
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
  bool fullscreen() const;

  // Asks for the keyboard, so that the desktop's own chords (Ctrl, Alt and
  // the arrows switch workspaces on some) reach the game; SDL holds the
  // grab only while the window has the focus.
  void SetKeyboardGrab(bool grab);

  // The window was moved or resized: notes its place when it is a plain
  // window (not fullscreen, not maximised).
  void NotePlace();
  // The window's place (its frame's, which is where a new window is put)
  // and its own size when it was last a plain window (as asked for, when
  // it has not been one yet); never the size of fullscreen.
  const WindowPlace& windowed() const { return windowed_; }

 private:
  SdlView(SDL_Window* window, std::unique_ptr<Presenter> presenter, const WindowPlace& asked);

  SDL_Window* window_;
  std::unique_ptr<Presenter> presenter_;
  RgbImage shown_;
  WindowPlace windowed_;
};

}  // namespace orv
