#pragma once
// Bounded pools: the places for verdicts (at most N at once, at most Q
// waiting for a place, the rest turned away at once), and the threads that
// serve HTTP connections (a fixed number; how many connections may wait
// for one is for the accepting side to bound, guarded_server.h).

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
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

// Jobs (connections) run by `threads` threads, in the order they come.
class ConnectionThreads {
 public:
  explicit ConnectionThreads(size_t threads);
  ~ConnectionThreads();
  ConnectionThreads(const ConnectionThreads&) = delete;
  ConnectionThreads& operator=(const ConnectionThreads&) = delete;
  void Enqueue(std::function<void()> job);
  // Runs the jobs that are there still, then ends the threads.
  void Shutdown();

 private:
  void Work();

  std::mutex mutex_;
  std::condition_variable work_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace orv::server
