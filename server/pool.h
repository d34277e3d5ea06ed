#pragma once
// Bounded pools: the places for verdicts (at most N at once, at most Q
// waiting for a place, the rest turned away at once), and the threads that
// serve HTTP connections (a fixed number, with a bounded queue that holds
// back the accepting of new connections when it is full).

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <httplib.h>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace orv::server {

class VerdictPlaces {
 public:
  VerdictPlaces(size_t places, size_t queue) : places_(places), queue_(queue) {}

  // A place held while it lives.
  class Place {
   public:
    explicit Place(VerdictPlaces* pool) : pool_(pool) {}
    Place(Place&& other) noexcept : pool_(other.pool_) { other.pool_ = nullptr; }
    Place& operator=(Place&&) = delete;
    ~Place() {
      if (pool_) pool_->Leave();
    }

   private:
    VerdictPlaces* pool_;
  };

  // Waits for a place while fewer than `queue` others wait; none, at once,
  // when the queue is full.
  std::optional<Place> Enter();

  size_t places() const { return places_; }
  size_t queue() const { return queue_; }
  // How many wait for a place now.
  size_t waiting() {
    std::lock_guard lock(mutex_);
    return waiting_;
  }

 private:
  void Leave();

  const size_t places_, queue_;
  std::mutex mutex_;
  std::condition_variable freed_;
  size_t taken_ = 0, waiting_ = 0;
};

// httplib's connections served by `threads` threads; when `queue`
// connections wait for a thread, the accepting thread waits too, so that
// new connections stay in the kernel's backlog instead of the memory.
class ConnectionThreads : public httplib::TaskQueue {
 public:
  ConnectionThreads(size_t threads, size_t queue);
  ~ConnectionThreads() override;
  void enqueue(std::function<void()> job) override;
  void shutdown() override;

 private:
  void Work();

  const size_t queue_;
  std::mutex mutex_;
  std::condition_variable work_, room_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace orv::server
