// The thread that sleeps on the pads' device nodes and wakes the host when one has input.

#include "platform/sdl/pad_wakeups.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace orv {

namespace {

// Reads what the node holds, so that poll() sleeps again until the next
// input; false when the node is at its end (nothing will come any more).
bool Drain(int fd) {
  // A whole number of evdev events (24 bytes each) or hidraw reports.
  alignas(8) char buffer[24 * 64];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) continue;
    return got < 0 && (errno == EAGAIN || errno == EINTR);
  }
}

}  // namespace

PadWakeups::PadWakeups() {
  const Uint32 type = SDL_RegisterEvents(1);
  if (type == static_cast<Uint32>(-1)) return;
  control_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (control_ < 0) return;
  event_type_ = type;
  thread_ = std::thread([this] { Run(); });
}

PadWakeups::~PadWakeups() {
  if (thread_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      ending_ = true;
    }
    Signal();
    thread_.join();
  }
  for (const auto& [id, fd] : nodes_) ::close(fd);
  for (int fd : unwatched_) ::close(fd);
  if (control_ >= 0) ::close(control_);
}

bool PadWakeups::Watch(SDL_JoystickID id, const std::string& node) {
  if (!event_type_ || node.empty()) return false;
  const int fd = ::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  {
    std::lock_guard lock(mutex_);
    if (auto it = nodes_.find(id); it != nodes_.end()) unwatched_.push_back(it->second);
    nodes_[id] = fd;
  }
  Signal();
  return true;
}

void PadWakeups::Unwatch(SDL_JoystickID id) {
  {
    std::lock_guard lock(mutex_);
    const auto it = nodes_.find(id);
    if (it == nodes_.end()) return;
    unwatched_.push_back(it->second);
    nodes_.erase(it);
  }
  Signal();
}

bool PadWakeups::TakeWake(const SDL_Event& event) {
  if (!event_type_ || event.type != event_type_) return false;
  input_.store(false);
  return true;
}

void PadWakeups::Signal() {
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(control_, &one, sizeof one);
}

void PadWakeups::Wake() {
  if (input_.exchange(true)) return;
  SDL_Event event{};
  event.type = event_type_;
  SDL_PushEvent(&event);
}

void PadWakeups::Run() {
  std::vector<pollfd> fds;
  std::vector<SDL_JoystickID> ids;
  for (;;) {
    {
      // The nodes as they are now; those no longer watched are closed
      // here, where nothing polls them any more.
      std::lock_guard lock(mutex_);
      if (ending_) return;
      for (int fd : unwatched_) ::close(fd);
      unwatched_.clear();
      fds.assign(1, pollfd{control_, POLLIN, 0});
      ids.assign(1, -1);
      for (const auto& [id, fd] : nodes_) {
        fds.push_back(pollfd{fd, POLLIN, 0});
        ids.push_back(id);
      }
    }
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    uint64_t signals = 0;
    if (fds[0].revents && ::read(control_, &signals, sizeof signals) > 0) continue;
    bool input = false;
    for (size_t i = 1; i < fds.size(); ++i) {
      if (!fds[i].revents) continue;
      input = true;
      // A pad pulled out leaves its node at an error or its end, which
      // poll() would report again at once: it is watched no more.
      const bool gone = (fds[i].revents & (POLLERR | POLLHUP | POLLNVAL)) || !Drain(fds[i].fd);
      if (gone) {
        std::lock_guard lock(mutex_);
        if (auto it = nodes_.find(ids[i]); it != nodes_.end() && it->second == fds[i].fd) {
          unwatched_.push_back(it->second);
          nodes_.erase(it);
        }
      }
    }
    if (input) Wake();
  }
}

}  // namespace orv
