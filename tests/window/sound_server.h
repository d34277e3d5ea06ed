#pragma once
// A PulseAudio server of the test's own, as bench/null_sink.sh starts one
// for the measuring scripts: one null sink, "orvantis" (48 kHz, mono,
// 32-bit float), whose monitor records exactly what was played, reached
// by a socket in the test's folder. It touches nothing of the user's own
// sound: the server reads only the configuration written for it and runs
// with that folder as its home. pactl and parec look at it.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "tests/window/child_process.h"

namespace orv {

class SoundServer {
 public:
  // Null, with the reason in `why`, when there is no pulseaudio, pactl or
  // parec here, or the server does not start.
  static std::unique_ptr<SoundServer> Start(const std::filesystem::path& folder, std::string& why);

  // What a client needs in its environment to play there.
  std::map<std::string, std::string> ClientEnvironment() const;

  // The playback streams connected to the server now; none when pactl
  // cannot tell.
  std::optional<int> Streams();

  // Records the sink's monitor from now on. The recorder asks for a low
  // latency, as a sound card keeps one while it plays: a null sink that
  // nothing asks for one renders in blocks of two seconds, and a new
  // stream would wait for the next block.
  bool StartRecording();
  // Where the recording has come to, in samples.
  size_t Recorded();
  // The loudest sample recorded from `from` on.
  float LoudestSince(size_t from);

 private:
  SoundServer(std::filesystem::path folder, std::unique_ptr<ChildProcess> server)
      : folder_(std::move(folder)), server_(std::move(server)) {}
  std::optional<std::string> Pactl(const std::vector<std::string>& args);

  std::filesystem::path folder_;
  std::unique_ptr<ChildProcess> server_;
  std::unique_ptr<ChildProcess> recorder_;
};

}  // namespace orv
