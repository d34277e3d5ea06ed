#pragma once
// Client addresses and networks of them: the proxies trusted to say who
// their clients are (--trusted-proxy), and the client of a request that
// came through one (the last hop of its X-Forwarded-For, the one that
// proxy appended). An IPv4-mapped IPv6 address (a server listening on
// [::] sees IPv4 clients so) counts as the IPv4 address it holds.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::server {

// An IPv4 or IPv6 network: its first `prefix` bits.
struct Network {
  bool v6 = false;
  unsigned char bytes[16] = {};
  int prefix = 0;
};

// "ADDR" (the address alone) or "ADDR/PREFIX"; none when it is neither.
std::optional<Network> ParseNetwork(std::string_view text);

// `text` written as the server writes addresses (IPv4 dotted, IPv6 in its
// short lower-case form, an IPv4-mapped one as IPv4); a bracketed IPv6
// address is taken too. None when it is no address.
std::optional<std::string> NormalAddress(std::string_view text);

class Networks {
 public:
  void Add(const Network& network) { networks_.push_back(network); }
  bool empty() const { return networks_.empty(); }
  // Whether the address (as NormalAddress takes it) is in one of them.
  bool Contains(std::string_view address) const;

 private:
  std::vector<Network> networks_;
};

// Who sent a request that came from `peer` with the X-Forwarded-For
// header values `forwarded` (in their order; several are one list): the
// peer itself, unless it is a trusted proxy and the list's last hop is an
// address. Any other hop may be made up by the client and is never read.
std::string ForwardedClient(const std::string& peer, const std::vector<std::string>& forwarded,
                            const Networks& trusted);

}  // namespace orv::server
