#pragma once
// A pool of database connections shared by the server's threads: each
// statement borrows one, so that no connection is used by two threads at
// once; at most `limit` are opened, made as they are first needed.

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace orv::server {

template <typename Connection>
class Connections {
 public:
  using Open = std::function<std::unique_ptr<Connection>()>;
  Connections(size_t limit, Open open) : limit_(limit), open_(std::move(open)) {}

  class Borrowed {
   public:
    Borrowed(Connections* pool, std::unique_ptr<Connection> connection)
        : pool_(pool), connection_(std::move(connection)) {}
    Borrowed(Borrowed&&) = default;
    ~Borrowed() {
      if (connection_) pool_->GiveBack(std::move(connection_));
    }
    Connection& operator*() { return *connection_; }
    Connection* operator->() { return connection_.get(); }
    // A connection that went bad is not given back: the pool opens another.
    void Discard() {
      connection_.reset();
      pool_->Forget();
    }

   private:
    Connections* pool_;
    std::unique_ptr<Connection> connection_;
  };

  Borrowed Borrow() {
    std::unique_lock lock(mutex_);
    given_back_.wait(lock, [&] { return !idle_.empty() || opened_ < limit_; });
    if (!idle_.empty()) {
      std::unique_ptr<Connection> connection = std::move(idle_.back());
      idle_.pop_back();
      return Borrowed(this, std::move(connection));
    }
    ++opened_;
    lock.unlock();
    try {
      return Borrowed(this, open_());
    } catch (...) {
      Forget();
      throw;
    }
  }

 private:
  void GiveBack(std::unique_ptr<Connection> connection) {
    {
      std::lock_guard lock(mutex_);
      idle_.push_back(std::move(connection));
    }
    given_back_.notify_one();
  }
  void Forget() {
    {
      std::lock_guard lock(mutex_);
      --opened_;
    }
    given_back_.notify_one();
  }

  const size_t limit_;
  Open open_;
  std::mutex mutex_;
  std::condition_variable given_back_;
  std::vector<std::unique_ptr<Connection>> idle_;
  size_t opened_ = 0;
};

}  // namespace orv::server
