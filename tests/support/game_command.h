#pragma once
// The game's executable of the build (build/game/orvantis) run by a test
// to its end, for a user of a home folder of the test's own, in an empty
// folder: its exit status and what it printed.

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace orv {

struct GameCommand {
  int status = -1;
  std::string out, err;
};

// Runs the game with `arguments` for the user whose home is `home` (with
// XDG_DATA_HOME and XDG_CONFIG_HOME unset, so that the home gives both),
// and the variables `environment` ("NAME=value") besides.
inline GameCommand RunGameCommand(const std::vector<std::string>& arguments, const std::filesystem::path& home,
                                  const std::vector<std::string>& environment = {}) {
  const std::filesystem::path empty = home / "empty", err = home / "stderr.txt";
  std::filesystem::create_directories(empty);
  auto quoted = [](const std::string& text) {
    std::string out = "'";
    for (char c : text) out.append(c == '\'' ? "'\\''" : std::string(1, c));
    return out.append("'");
  };
  std::string command = "cd " + quoted(empty.string()) + " && HOME=" + quoted(home.string()) +
                        " XDG_DATA_HOME= XDG_CONFIG_HOME= ";
  for (const std::string& variable : environment) {
    const size_t equals = variable.find('=');
    command.append(variable, 0, equals + 1).append(quoted(variable.substr(equals + 1))).append(" ");
  }
  command.append(quoted(ORV_GAME_DIR "/orvantis"));
  for (const std::string& a : arguments) command.append(" ").append(quoted(a));
  command.append(" 2>").append(quoted(err.string()));
  GameCommand run;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(err, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  run.err = all.str();
  return run;
}

}  // namespace orv
