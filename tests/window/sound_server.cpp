// The test's own PulseAudio server with a null sink, and pactl and parec on it.

#include "tests/window/sound_server.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace orv {

namespace fs = std::filesystem;

namespace {

// Tries each folder of PATH in turn for an entry this process may execute. Empty PATH entries are
// skipped, and an unset PATH reads as an empty list, so the answer is then false.
bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');)
    if (!folder.empty() && ::access((fs::path(folder) / program).c_str(), X_OK) == 0) return true;
  return false;
}

}  // namespace

std::unique_ptr<SoundServer> SoundServer::Start(const fs::path& folder, std::string& why) {
  // All three programs are looked for before anything is written, so a machine lacking one gets a
  // reason naming it and no new folders.
  for (const char* program : {"pulseaudio", "pactl", "parec"}) {
    if (!OnPath(program)) {
      why = std::string("no ") + program + " here (packages pulseaudio and pulseaudio-utils)";
      return nullptr;
    }
  }
  fs::create_directories(folder / "home");
  fs::create_directories(folder / "runtime");
  // The stream is a temporary, closed at the end of this statement, so the script is complete on
  // disk before the server is started on it.
  std::ofstream(folder / "null_sink.pa")
      << "load-module module-null-sink sink_name=orvantis rate=48000 channels=1 format=float32le\n"
      << "load-module module-native-protocol-unix socket=" << (folder / "native").string()
      << " auth-anonymous=1\n"
      << "set-default-sink orvantis\n"
      << "set-default-source orvantis.monitor\n";
  ChildOptions options;
  options.environment = {{"HOME", (folder / "home").string()},
                         {"XDG_RUNTIME_DIR", (folder / "runtime").string()},
                         {"XDG_CONFIG_HOME", (folder / "home").string()}};
  auto server = std::make_unique<ChildProcess>(
      std::vector<std::string>{"pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                               "-n", "-F", (folder / "null_sink.pa").string(),
                               "--log-target=file:" + (folder / "pulseaudio.log").string()},
      options);
  // The constructor is private, so std::make_unique could not call it.
  std::unique_ptr<SoundServer> sound(new SoundServer(folder, std::move(server)));
  // A running process is not enough: clients can connect only once the socket module is loaded,
  // which a successful `pactl info` shows.
  if (!WaitUntil([&] { return sound->server_->running() && sound->Pactl({"info"}).has_value(); },
                 Seconds(10))) {
    why = "the sound server did not start: " + ReadWholeFile(folder / "pulseaudio.log");
    return nullptr;
  }
  return sound;
}

std::map<std::string, std::string> SoundServer::ClientEnvironment() const {
  // Must name the same socket path that Start writes into null_sink.pa.
  return {{"PULSE_SERVER", "unix:" + (folder_ / "native").string()},
          {"PULSE_COOKIE", (folder_ / "home" / "cookie").string()}};
}

std::optional<std::string> SoundServer::Pactl(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"pactl"};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildOptions options;
  options.environment = ClientEnvironment();
  return RunForOutput(argv, options, Seconds(10));
}

std::optional<int> SoundServer::Streams() {
  const std::optional<std::string> list = Pactl({"list", "short", "sink-inputs"});
  if (!list) return std::nullopt;
  // The short list has one line for each stream, so empty output gives 0, which is distinct from
  // the nullopt of a failed pactl.
  return static_cast<int>(std::count(list->begin(), list->end(), '\n'));
}

bool SoundServer::StartRecording() {
  ChildOptions options;
  options.environment = ClientEnvironment();
  options.out = folder_ / "monitor.raw";
  recorder_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"parec", "-d", "orvantis.monitor", "--raw", "--format=float32le", "--rate=48000",
                               "--channels=1", "--latency-msec=10"},
      options);
  // The wait also ends when parec exits early, so running() is asked again to tell that from the
  // first sample arriving.
  return WaitUntil([&] { return !recorder_->running() || Recorded() > 0; }, Seconds(10)) && recorder_->running();
}

// Derived from the file's size: 4098 bytes give 1024 samples, the unfinished one dropped. A file
// that cannot be measured counts as 0.
size_t SoundServer::Recorded() {
  std::error_code error;
  const uintmax_t bytes = fs::file_size(folder_ / "monitor.raw", error);
  return error ? 0 : static_cast<size_t>(bytes / sizeof(float));
}

float SoundServer::LoudestSince(size_t from) {
  const std::string raw = ReadWholeFile(folder_ / "monitor.raw");
  float loudest = 0;
  // `from` counts samples, as Recorded() does: 48000 starts at byte 192000, one second in. A
  // sample still half written at the end is left out, and a `from` past the end gives 0.
  for (size_t at = from * sizeof(float); at + sizeof(float) <= raw.size(); at += sizeof(float)) {
    float sample;
    std::memcpy(&sample, raw.data() + at, sizeof sample);
    loudest = std::max(loudest, std::abs(sample));
  }
  return loudest;
}

}  // namespace orv
