// From a window program's start to its window on the screen: when the
// window is mapped, when it first shows a frame (its middle no longer the
// X server's background, which Xvfb draws as a weave of black and white
// pixels) and, with --picture, when it first shows something other than
// black (bench/first_frame.sh runs it under Xvfb, for the game and for
// present_floor).
//
//   first_frame [--runs N] [--picture] -- COMMAND [ARG...]
//
// It starts COMMAND N times (default 5), each time ending it (SIGTERM) once
// it has seen what it waits for, and prints the median of each figure in
// milliseconds from the start, for scripts as one line
//   mapped_ms=X frame_ms=X picture_ms=X

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Times {
  double mapped = -1, frame = -1, picture = -1;
};

// The window's pixels in a square of `size` at its middle (or its whole
// inside, with size 0); empty when they cannot be read.
std::vector<unsigned long> Pixels(Display* display, Window window, int size) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return {};
  const int width = size ? std::min(size, attributes.width) : attributes.width;
  const int height = size ? std::min(size, attributes.height) : attributes.height;
  const int x = (attributes.width - width) / 2, y = (attributes.height - height) / 2;
  XImage* image = XGetImage(display, window, x, y, width, height, AllPlanes, ZPixmap);
  if (!image) return {};
  std::vector<unsigned long> pixels;
  for (int j = 0; j < height; j += size ? 1 : 8)
    for (int i = 0; i < width; i += size ? 1 : 8) pixels.push_back(XGetPixel(image, i, j) & 0xFFFFFF);
  XDestroyImage(image);
  return pixels;
}

bool AllBlack(const std::vector<unsigned long>& pixels) {
  return !pixels.empty() && std::all_of(pixels.begin(), pixels.end(), [](unsigned long p) { return p == 0; });
}

Times RunOnce(Display* display, char** command, bool picture) {
  Times times;
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, True);  // nothing left over from the run before
  const Clock::time_point start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execvp(command[0], command);
    _exit(127);
  }
  Window window = 0;
  const double give_up_ms = 20000;
  while (Since(start) < give_up_ms) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && !window && event.xmap.event == root) {
        window = event.xmap.window;
        times.mapped = Since(start);
      }
    }
    if (window) {
      if (times.frame < 0 && AllBlack(Pixels(display, window, 16))) times.frame = Since(start);
      if (times.frame >= 0 && !picture) break;
      if (times.frame >= 0 && picture) {
        const std::vector<unsigned long> all = Pixels(display, window, 0);
        if (!all.empty() && !AllBlack(all)) {
          times.picture = Since(start);
          break;
        }
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(window ? 200 : 100));
  }
  XSelectInput(display, root, NoEventMask);
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  return times;
}

double Median(std::vector<double> values) {
  values.erase(std::remove(values.begin(), values.end(), -1.0), values.end());
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  bool picture = false;
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) runs = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--picture")) picture = true;
    else return 2;
  }
  if (i + 1 >= argc || runs < 1) {
    std::fprintf(stderr, "usage: first_frame [--runs N] [--picture] -- COMMAND [ARG...]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "first_frame: no X display\n");
    return 1;
  }
  std::vector<double> mapped, frame, shown;
  for (int run = 0; run < runs; ++run) {
    const Times t = RunOnce(display, argv + i + 1, picture);
    mapped.push_back(t.mapped);
    frame.push_back(t.frame);
    shown.push_back(t.picture);
  }
  XCloseDisplay(display);
  std::printf("mapped_ms=%.1f frame_ms=%.1f picture_ms=%.1f\n", Median(mapped), Median(frame), Median(shown));
  return 0;
}
