// Client addresses and networks of them (addresses.h).

#include "server/addresses.h"

#include <arpa/inet.h>

#include <cstring>

#include "server/names.h"

namespace orv::server {

namespace {

// Turns address text into raw bytes and matches those against networks. ParseNetwork,
// NormalAddress and Networks::Contains all parse through BytesOf, so an IPv4-mapped address
// compares as IPv4 on both sides. ForwardedClient asks Contains about the peer first, and only on
// a match normalises the last forwarded hop. Text that does not parse gives none or false, which
// leaves ForwardedClient with the peer.
constexpr unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

// The bytes of an address: 4 for IPv4 (an IPv4-mapped IPv6 one as well),
// else 16; false when `text` is no address.
bool BytesOf(std::string_view text, bool& v6, unsigned char bytes[16]) {
  // The two brackets differ, so the text has at least two characters here and size() - 2 cannot
  // wrap.
  if (!text.empty() && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
  if (text.empty() || text.size() >= INET6_ADDRSTRLEN) return false;
  const std::string zero_ended(text);
  if (::inet_pton(AF_INET, zero_ended.c_str(), bytes) == 1) {
    v6 = false;
    return true;
  }
  if (::inet_pton(AF_INET6, zero_ended.c_str(), bytes) != 1) return false;
  v6 = std::memcmp(bytes, kMapped, sizeof kMapped) != 0;
  // Only the first 4 bytes count from here on; the rest keep leftovers of the mapped form.
  if (!v6) std::memmove(bytes, bytes + 12, 4);
  return true;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<Network> ParseNetwork(std::string_view text) {
  Network network;
  const size_t slash = text.find('/');
  if (!BytesOf(text.substr(0, slash), network.v6, network.bytes)) return std::nullopt;
  const int bits = network.v6 ? 128 : 32;
  network.prefix = bits;
  if (slash != std::string_view::npos) {
    const std::optional<int64_t> prefix = ParseCount(text.substr(slash + 1), bits);
    if (!prefix) return std::nullopt;
    network.prefix = static_cast<int>(*prefix);
  }
  return network;
}

std::optional<std::string> NormalAddress(std::string_view text) {
  bool v6 = false;
  unsigned char bytes[16];
  if (!BytesOf(text, v6, bytes)) return std::nullopt;
  char out[INET6_ADDRSTRLEN];
  ::inet_ntop(v6 ? AF_INET6 : AF_INET, bytes, out, sizeof out);
  return std::string(out);
}

bool Networks::Contains(std::string_view address) const {
  bool v6 = false;
  unsigned char bytes[16];
  if (networks_.empty() || !BytesOf(address, v6, bytes)) return false;
  for (const Network& network : networks_) {
    // Without this, an IPv6 address could match an IPv4 network by its leading bytes.
    if (network.v6 != v6) continue;
    const int whole = network.prefix / 8, rest = network.prefix % 8;
    if (std::memcmp(bytes, network.bytes, static_cast<size_t>(whole)) != 0) continue;
    // For a /20, whole is 2 and rest is 4: two bytes must be equal, and the mask 0xf0 compares the
    // upper half of the third.
    const unsigned char mask = static_cast<unsigned char>(0xff00 >> rest);
    // Testing rest first keeps a /128, where whole is 16, from reading past the array.
    if (rest == 0 || ((bytes[whole] ^ network.bytes[whole]) & mask) == 0) return true;
  }
  return false;
}

std::string ForwardedClient(const std::string& peer, const std::vector<std::string>& forwarded,
                            const Networks& trusted) {
  if (forwarded.empty() || !trusted.Contains(peer)) return peer;
  const std::string& last = forwarded.back();
  const size_t comma = last.rfind(',');
  const std::optional<std::string> client =
      NormalAddress(Trimmed(comma == std::string::npos ? std::string_view(last) : std::string_view(last).substr(comma + 1)));
  return client ? *client : peer;
}

}  // namespace orv::server
