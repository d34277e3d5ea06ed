// The bounded pools of verdicts and connections (pool.h).

#include "server/pool.h"

namespace orv::server {

// Limits work in two ways: VerdictPlaces counts places taken and callers waiting, and
// ConnectionThreads feeds a queue of jobs to a fixed set of threads. In each class one mutex
// guards the shared counts or queue.
std::optional<VerdictPlaces::Place> VerdictPlaces::Enter() {
  std::unique_lock lock(mutex_);
  if (taken_ >= places_) {
    if (waiting_ >= queue_) return std::nullopt;
    ++waiting_;
    // The condition is tested again on waking, since a newcomer may have taken the freed place
    // first.
    freed_.wait(lock, [&] { return taken_ < places_; });
    --waiting_;
  }
  ++taken_;
  return Place(this);
}

void VerdictPlaces::Leave() {
  {
    std::lock_guard lock(mutex_);
    --taken_;
  }
  freed_.notify_one();
}

ConnectionThreads::ConnectionThreads(size_t threads) {
  for (size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

ConnectionThreads::~ConnectionThreads() { Shutdown(); }

void ConnectionThreads::Enqueue(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  work_.notify_one();
}

// Joining before clearing lets a second call, such as the destructor's, find no threads.
void ConnectionThreads::Shutdown() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}

void ConnectionThreads::Work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      work_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Runs unlocked, so other threads can take jobs meanwhile.
    job();
  }
}

}  // namespace orv::server
