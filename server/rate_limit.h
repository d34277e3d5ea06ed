#pragma once
// Submissions per client address: a bucket of `burst` submissions for
// each address, refilled by one every `refill`. An IPv6 address counts by
// its /64 network, which one client holds whole.

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace orv::server {

class RateLimit {
 public:
  using Clock = std::chrono::steady_clock;
  RateLimit(int burst, std::chrono::seconds refill) : burst_(burst), refill_(refill) {}

  // Takes one submission of `address` at `now`: 0 when it may go ahead,
  // else the whole seconds until it may (at least 1).
  int Take(const std::string& address, Clock::time_point now = Clock::now());

 private:
  struct Bucket {
    double tokens;
    Clock::time_point at;
  };
  // Forgets the addresses whose buckets are full again, so that the table
  // holds only those that submitted lately.
  void Prune(Clock::time_point now);

  const int burst_;
  const std::chrono::seconds refill_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
  size_t prune_at_ = 1024;
};

// The part of an address that one client holds: an IPv4 address whole,
// the first 64 bits of an IPv6 one (an IPv4-mapped one as IPv4).
std::string ClientOf(const std::string& address);

}  // namespace orv::server
