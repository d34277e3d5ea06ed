// Submissions per client address (rate_limit.h).

#include "server/rate_limit.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orv::server {

// Gives each client a bucket of tokens, refilled by elapsed time when the client calls, not by a
// timer. Take finds the bucket through ClientOf, and calls Prune first when the table has grown to
// prune_at_; one mutex covers both.
int RateLimit::Take(const std::string& address, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  if (buckets_.size() >= prune_at_) Prune(now);
  auto [it, fresh] = buckets_.try_emplace(ClientOf(address), Bucket{double(burst_), now});
  Bucket& bucket = it->second;
  const double period = std::chrono::duration<double>(refill_).count();
  const double elapsed = std::chrono::duration<double>(now - bucket.at).count();
  bucket.tokens = std::min<double>(burst_, bucket.tokens + std::max(0.0, elapsed) / period);
  bucket.at = now;
  if (bucket.tokens >= 1) {
    bucket.tokens -= 1;
    return 0;
  }
  // The time until one whole token, rounded up: with 0.25 tokens and a period of 60 seconds, 0.75
  // * 60 = 45.
  return std::max(1, static_cast<int>(std::ceil((1 - bucket.tokens) * period)));
}

void RateLimit::Prune(Clock::time_point now) {
  const double period = std::chrono::duration<double>(refill_).count();
  for (auto it = buckets_.begin(); it != buckets_.end();) {
    const double elapsed = std::chrono::duration<double>(now - it->second.at).count();
    // A full bucket equals the one a new address gets, so erasing it changes no answer.
    if (it->second.tokens + elapsed / period >= burst_) it = buckets_.erase(it);
    else ++it;
  }
  // However many are left, the next pruning comes after as many more.
  prune_at_ = std::max<size_t>(1024, 2 * buckets_.size());
}

std::string ClientOf(const std::string& address) {
  in6_addr v6;
  if (::inet_pton(AF_INET6, address.c_str(), &v6) != 1) return address;
  static const uint8_t kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  char text[INET6_ADDRSTRLEN];
  if (std::memcmp(v6.s6_addr, kMapped, sizeof kMapped) == 0) {
    ::inet_ntop(AF_INET, v6.s6_addr + 12, text, sizeof text);
    return text;
  }
  // Clears the lower 64 bits, so addresses of one network share a key.
  std::memset(v6.s6_addr + 8, 0, 8);
  ::inet_ntop(AF_INET6, &v6, text, sizeof text);
  return std::string(text) + "/64";
}

}  // namespace orv::server
