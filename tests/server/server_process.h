#pragma once
// The real orvantis-server of the build as a process of the test's own,
// on a free loopback port, spoken to over real HTTP; and the real game
// of the build for its verdicts.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <httplib.h>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace orv {

inline std::filesystem::path ServerBinary() { return std::filesystem::path(ORV_GAME_DIR) / "orvantis-server"; }
inline std::filesystem::path GameBinary() { return std::filesystem::path(ORV_GAME_DIR) / "orvantis"; }

// Whether the game of the build gives verdicts (`--verdict` in its --help).
inline bool GameGivesVerdicts() {
  const std::string command = GameBinary().string() + " --help 2>/dev/null";
  std::FILE* help = ::popen(command.c_str(), "r");
  if (!help) return false;
  std::string text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, help)) > 0;) text.append(buffer, n);
  ::pclose(help);
  return text.find("--verdict") != std::string::npos;
}

// An answer read by RawRequest.
struct RawAnswer {
  int status = 0;  // 0: the connection ended without an answer
  std::string head, body;
  bool closed = false;  // the server closed the connection
};

// A connection of its own to the server on `port` from `source` (any
// address of the loopback, so that a test can be many clients); -1 when
// it cannot be made.
inline int Connect(int port, const std::string& source = "127.0.0.1") {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in from{}, to{};
  from.sin_family = to.sin_family = AF_INET;
  ::inet_pton(AF_INET, source.c_str(), &from.sin_addr);
  ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  to.sin_port = htons(static_cast<uint16_t>(port));
  if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The answer in what a connection gave: none (status 0) when it holds no
// whole head.
inline RawAnswer AnswerIn(const std::string& all, bool closed) {
  RawAnswer answer;
  answer.closed = closed;
  const size_t end = all.find("\r\n\r\n");
  if (all.rfind("HTTP/1.1 ", 0) != 0 || end == std::string::npos) return answer;
  answer.status = std::stoi(all.substr(9, 3));
  answer.head = all.substr(0, end);
  answer.body = all.substr(end + 4);
  return answer;
}

// Sends `bytes` on a connection of its own from `source` and reads the
// answer until the server closes or `timeout` passes.
inline RawAnswer RawRequest(int port, const std::string& bytes, const std::string& source = "127.0.0.1",
                            std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
  const int fd = Connect(port, source);
  if (fd < 0) return RawAnswer();
  for (size_t sent = 0; sent < bytes.size();) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;  // the server may answer and close before all is sent
    sent += static_cast<size_t>(n);
  }
  std::string all;
  bool closed = false;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[65536];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
      closed = true;
      break;
    }
    all.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return AnswerIn(all, closed);
}

// A POST of `body` to `target`, the connection closed after the answer.
inline std::string PostRequest(const std::string& target, const std::string& body) {
  std::string request = "POST ";
  request.append(target).append(" HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Length: ")
      .append(std::to_string(body.size())).append("\r\n\r\n").append(body);
  return request;
}

class ServerProcess {
 public:
  // Starts the server with `arguments` after --listen 127.0.0.1:0; waits
  // for the line that tells its address.
  explicit ServerProcess(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {ServerBinary().string(), "--listen", "127.0.0.1:0"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      ::dup2(out[1], 1);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    out_ = out[0];
    std::string seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    static const std::regex kListening("listening on http://127\\.0\\.0\\.1:([0-9]+)/");
    std::smatch match;
    while (!std::regex_search(seen, match, kListening)) {
      pollfd fd{out_, POLLIN, 0};
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      char buffer[512];
      ssize_t n = 0;
      if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0 ||
          (n = ::read(out_, buffer, sizeof buffer)) <= 0)
        throw std::runtime_error("the server did not start: " + seen);
      seen.append(buffer, static_cast<size_t>(n));
    }
    port_ = std::stoi(match[1].str());
  }
  ~ServerProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      Wait();
    }
    if (out_ >= 0) ::close(out_);
  }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  std::unique_ptr<httplib::Client> Client() const {
    auto client = std::make_unique<httplib::Client>("127.0.0.1", port_);
    client->set_read_timeout(60, 0);
    return client;
  }
  void Kill(int signal) { ::kill(pid_, signal); }
  // Its exit status (or 128 + the signal that ended it).
  int Wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int port_ = 0;
};

}  // namespace orv
