// httplib's server with its connections guarded (guarded_server.h).

#include "server/guarded_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <nlohmann/json.hpp>

#include "server/rate_limit.h"

namespace orv::server {

namespace {

using Clock = std::chrono::steady_clock;

// How long a connection whose answer is out is read for what its client
// still sends, and how many are read so at once (beyond, they are closed).
constexpr std::chrono::seconds kLingerTime{2};
constexpr size_t kMaxLingering = 1024;

// Set by EndAfterThisAnswer on the thread that serves the connection, and
// by its stream when the request fell below its floor or outgrew its head.
thread_local bool t_end_after_answer = false;
thread_local GuardedServer::Cut t_cut_off = GuardedServer::Cut::No;

// Waits until `fd` has one of `events`, `until` passes or, when `wake` is
// given, the server stops: true only in the first case.
bool WaitFor(int fd, short events, int wake, Clock::time_point until) {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return false;
    pollfd fds[2] = {{fd, events, 0}, {wake, POLLIN, 0}};
    const int ready = ::poll(fds, wake >= 0 ? 2 : 1, static_cast<int>(std::min<int64_t>(left, INT_MAX)));
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) continue;
    if (wake >= 0 && fds[1].revents) return false;
    if (fds[0].revents) return true;
  }
}

// An address and port in the words httplib gives them.
void TextOf(const sockaddr_storage& address, std::string& ip, int& port) {
  char text[INET6_ADDRSTRLEN] = "";
  if (address.ss_family == AF_INET) {
    const auto* a = reinterpret_cast<const sockaddr_in*>(&address);
    ::inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
    port = ntohs(a->sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto* a = reinterpret_cast<const sockaddr_in6*>(&address);
    ::inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
    port = ntohs(a->sin6_port);
  }
  ip = text;
}

Clock::duration TimeFor(size_t bytes, size_t rate) {
  return std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(static_cast<double>(bytes) / static_cast<double>(rate)));
}

}  // namespace

// One connection's stream: a buffer for the head, which httplib reads a
// byte at a time, and the floor of every request and answer.
class GuardedServer::Stream final : public httplib::Stream {
 public:
  Stream(int fd, int wake, const ConnectionLimits& limits) : fd_(fd), wake_(wake), limits_(limits) {
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) TextOf(address, remote_ip_, remote_port_);
    size = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) TextOf(address, local_ip_, local_port_);
  }

  // A request starts: its clock, its count of bytes and its head.
  void Begin() {
    start_ = Clock::now();
    received_ = 0;
    head_ = 0;
    tail_ = 0;
    in_head_ = true;
    answering_ = false;
  }

  // Waits for the next request on a kept-alive connection: false when none
  // comes in time or the server stops.
  bool AwaitRequest() const {
    return begin_ < end_ || WaitFor(fd_, POLLIN, wake_, Clock::now() + limits_.keep_alive);
  }

  bool is_readable() const override { return begin_ < end_ || WaitFor(fd_, POLLIN, wake_, ReadDeadline()); }
  bool is_writable() const override {
    return WaitFor(fd_, POLLOUT, -1, answering_ ? WriteDeadline() : Clock::now() + limits_.read_timeout);
  }

  ssize_t read(char* ptr, size_t size) override {
    answering_ = false;
    if (begin_ == end_) {
      const ssize_t got = Receive();
      if (got <= 0) return got;
      begin_ = 0;
      end_ = static_cast<size_t>(got);
    }
    const size_t n = std::min(size, end_ - begin_);
    if (in_head_ && !TakeHead(buffer_ + begin_, n)) return -1;
    std::memcpy(ptr, buffer_ + begin_, n);
    begin_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!answering_) {
      answering_ = true;
      answer_start_ = Clock::now();
      sent_ = 0;
    }
    for (;;) {
      const ssize_t n = ::send(fd_, ptr, size, MSG_NOSIGNAL);
      if (n >= 0) {
        sent_ += static_cast<size_t>(n);
        return n;
      }
      if (errno == EINTR) continue;
      if ((errno != EAGAIN && errno != EWOULDBLOCK) || !WaitFor(fd_, POLLOUT, -1, WriteDeadline())) return -1;
    }
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = remote_ip_;
    port = remote_port_;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = local_ip_;
    port = local_port_;
  }
  socket_t socket() const override { return fd_; }

 private:
  // The latest time for the next byte of the request: within the read
  // timeout, the request's time, and the floor (by `grace` after the
  // start plus the time its bytes so far take at the floor's rate).
  Clock::time_point ReadDeadline() const {
    return std::min({Clock::now() + limits_.read_timeout, start_ + limits_.request_time,
                     start_ + limits_.grace + TimeFor(received_, limits_.floor_rate)});
  }
  Clock::time_point WriteDeadline() const {
    return std::min(Clock::now() + limits_.read_timeout,
                    answer_start_ + limits_.grace + TimeFor(sent_, limits_.floor_rate));
  }

  ssize_t Receive() {
    for (;;) {
      const ssize_t n = ::recv(fd_, buffer_, sizeof buffer_, 0);
      if (n >= 0) {
        received_ += static_cast<size_t>(n);
        return n;
      }
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
      if (!WaitFor(fd_, POLLIN, wake_, ReadDeadline())) {
        t_cut_off = Cut::Slow;
        return -1;
      }
    }
  }

  // Follows the head through `n` bytes handed on: it ends at an empty
  // line (a line feed, then CR LF, as httplib ends it); false when it
  // grows beyond its size first.
  bool TakeHead(const char* bytes, size_t n) {
    for (size_t i = 0; i < n && in_head_; ++i) {
      tail_ = ((tail_ << 8) | static_cast<unsigned char>(bytes[i])) & 0xffffff;
      if (tail_ == 0x0a0d0a) in_head_ = false;
      if (++head_ > limits_.head_size) {
        t_cut_off = Cut::LargeHead;
        return false;
      }
    }
    return true;
  }

  const int fd_, wake_;
  const ConnectionLimits& limits_;
  std::string remote_ip_, local_ip_;
  int remote_port_ = -1, local_port_ = -1;
  char buffer_[4096];
  size_t begin_ = 0, end_ = 0;
  Clock::time_point start_ = Clock::now(), answer_start_ = Clock::now();
  size_t received_ = 0, sent_ = 0, head_ = 0;
  uint32_t tail_ = 0;
  bool in_head_ = true, answering_ = false;
};

GuardedServer::GuardedServer(ConnectionLimits limits) : limits_(std::move(limits)) {
  // What the answers' Keep-Alive header tells.
  set_keep_alive_timeout(limits_.keep_alive.count());
  set_keep_alive_max_count(limits_.keep_alive_requests);
  wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  lingers_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  spare_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

GuardedServer::~GuardedServer() {
  const socket_t listening = svr_sock_.exchange(INVALID_SOCKET);
  if (listening != INVALID_SOCKET) ::close(listening);
  for (int fd : {wake_, lingers_, spare_})
    if (fd >= 0) ::close(fd);
}

int GuardedServer::Bind(const std::string& host, int port) {
  const int bound = port == 0 ? bind_to_any_port(host) : (bind_to_port(host, port) ? port : -1);
  if (bound >= 0) ::fcntl(svr_sock_, F_SETFL, ::fcntl(svr_sock_, F_GETFL) | O_NONBLOCK);
  return bound;
}

void GuardedServer::Stop() {
  const uint64_t one = 1;
  (void)!::write(wake_, &one, sizeof one);
}

void GuardedServer::EndAfterThisAnswer() { t_end_after_answer = true; }

GuardedServer::Cut GuardedServer::CutOff() { return t_cut_off; }

void GuardedServer::Run() {
  threads_ = std::make_unique<ConnectionThreads>(limits_.threads);
  std::vector<Lingering> lingering;
  std::vector<pollfd> fds;
  for (;;) {
    fds.assign({{svr_sock_, POLLIN, 0}, {wake_, POLLIN, 0}, {lingers_, POLLIN, 0}});
    Clock::time_point first = Clock::time_point::max();
    for (const Lingering& each : lingering) {
      fds.push_back({each.fd, POLLIN, 0});
      first = std::min(first, each.until);
    }
    const int timeout = lingering.empty()
                            ? -1
                            : static_cast<int>(std::max<int64_t>(
                                  0, std::chrono::ceil<std::chrono::milliseconds>(first - Clock::now()).count()));
    if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;
    if (fds[1].revents) break;
    for (size_t i = 0; i < lingering.size(); ++i)
      if (fds[3 + i].revents) {
        // What the client still sends is thrown away; its end ends this.
        char scrap[16384];
        ssize_t n;
        while ((n = ::recv(lingering[i].fd, scrap, sizeof scrap, 0)) > 0) {
        }
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) lingering[i].until = {};
      }
    const Clock::time_point now = Clock::now();
    for (auto it = lingering.begin(); it != lingering.end();) {
      if (it->until > now) {
        ++it;
        continue;
      }
      ::close(it->fd);
      it = lingering.erase(it);
    }
    if (fds[2].revents) {
      uint64_t count;
      (void)!::read(lingers_, &count, sizeof count);
      std::vector<int> handed;
      {
        std::lock_guard lock(mutex_);
        handed.swap(handed_);
      }
      for (int fd : handed) {
        if (lingering.size() < kMaxLingering) lingering.push_back({fd, now + kLingerTime});
        else ::close(fd);
      }
    }
    lingering_ = &lingering;
    if (fds[0].revents) Accept();
    lingering_ = nullptr;
  }
  // The connections being served end at their next wait; those waiting
  // for a thread end at once.
  threads_->Shutdown();
  for (const Lingering& each : lingering) ::close(each.fd);
  std::lock_guard lock(mutex_);
  for (int fd : handed_) ::close(fd);
  handed_.clear();
  const socket_t listening = svr_sock_.exchange(INVALID_SOCKET);
  if (listening != INVALID_SOCKET) ::close(listening);
}

void GuardedServer::Accept() {
  // A few at a time, so that the lingering ones are read in between.
  for (int i = 0; i < 64; ++i) {
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    const int fd = ::accept4(svr_sock_, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      if ((errno == EMFILE || errno == ENFILE) && spare_ >= 0) {
        // No descriptor is left for it: the spare one makes room to tell
        // the client so, instead of leaving it in the backlog.
        ::close(spare_);
        const int refused = ::accept4(svr_sock_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (refused >= 0) {
          Refuse(refused, 503, "the server is busy; try again soon", false);
        }
        spare_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      }
      return;
    }
    const int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    std::string address;
    int port = 0;
    TextOf(peer, address, port);
    const bool proxy = limits_.trusted.Contains(address);
    const std::string client = proxy ? std::string() : "client " + ClientOf(address);
    int refusal = 0;
    {
      std::lock_guard lock(mutex_);
      const auto held = per_client_.find(client);
      if (!proxy && held != per_client_.end() && held->second >= limits_.per_client) {
        refusal = 429;
      } else if (open_ >= 2 * limits_.threads) {
        refusal = 503;
      } else {
        ++open_;
        if (!proxy) ++per_client_[client];
      }
    }
    if (refusal == 429)
      Refuse(fd, 429, "too many connections from here at once; try again in " +
                          std::to_string(limits_.retry_seconds) + " s");
    else if (refusal == 503)
      Refuse(fd, 503, "the server is busy; try again soon");
    else
      threads_->Enqueue([this, fd, client] { Serve(fd, client); });
  }
}

void GuardedServer::Refuse(int fd, int status, const std::string& words, bool linger) {
  const std::string body =
      nlohmann::json{{"error", words}, {"retry_after", limits_.retry_seconds}}.dump();
  std::string answer = "HTTP/1.1 ";
  answer.append(std::to_string(status))
      .append(status == 429 ? " Too Many Requests" : " Service Unavailable")
      .append("\r\nContent-Type: application/json\r\nContent-Length: ")
      .append(std::to_string(body.size()))
      .append("\r\nRetry-After: ")
      .append(std::to_string(limits_.retry_seconds))
      .append("\r\nConnection: close\r\nX-Content-Type-Options: nosniff\r\n")
      .append(limits_.refusal_headers)
      .append("\r\n")
      .append(body);
  // A fresh connection's buffer takes the whole answer at once.
  (void)!::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  ::shutdown(fd, SHUT_WR);
  if (linger && lingering_ && lingering_->size() < kMaxLingering)
    lingering_->push_back({fd, Clock::now() + kLingerTime});
  else
    ::close(fd);
}

void GuardedServer::Linger(int fd) {
  ::shutdown(fd, SHUT_WR);
  {
    std::lock_guard lock(mutex_);
    handed_.push_back(fd);
  }
  const uint64_t one = 1;
  (void)!::write(lingers_, &one, sizeof one);
}

void GuardedServer::Serve(int fd, const std::string& client) {
  Stream stream(fd, wake_, limits_);
  bool linger = false;
  for (size_t left = limits_.keep_alive_requests; left > 0; --left) {
    if (left != limits_.keep_alive_requests && !stream.AwaitRequest()) break;
    // A server that stops takes no new request.
    pollfd stopping{wake_, POLLIN, 0};
    if (::poll(&stopping, 1, 0) > 0) break;
    stream.Begin();
    t_end_after_answer = false;
    t_cut_off = Cut::No;
    bool client_closes = false;
    const bool last = left == 1;
    if (!process_request(stream, last, client_closes, {})) break;  // the client went, or fell below the floor
    if (t_end_after_answer || last || t_cut_off != Cut::No) {
      linger = true;
      break;
    }
    if (client_closes) break;
  }
  {
    std::lock_guard lock(mutex_);
    --open_;
    const auto held = client.empty() ? per_client_.end() : per_client_.find(client);
    if (held != per_client_.end() && --held->second == 0) per_client_.erase(held);
  }
  if (linger) Linger(fd);
  else ::close(fd);
}

}  // namespace orv::server
