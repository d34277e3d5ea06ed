#pragma once
// The verdict of a replay: what a recorded run is worth. The recording is
// checked (its format, the game's version, its end, the data files it
// read against those this build ships) and replayed headless; the verdict
// holds every game played in it and how the run ended, or why the run is
// refused, in words a player understands.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// A game played to its end (lost, won or ended with Esc).
struct PlayedGame {
  int score = 0;
  int level = 0;  // the level reached
  int kills = 0;  // enemies destroyed
  int bombs = 0;  // bombs used
  // Its length on the game's own clock: Timer at the end of the game loop
  // less Timer once the game was set up.
  float seconds = 0;
  // The name typed into the hall of fame (code page 437, trailing blanks
  // trimmed); none when the game's score did not enter it.
  std::optional<std::string> name;
};

enum class RunEnded {
  Program,  // the program ran to its end
  Quit,     // the window was closed
  Error,    // on the error screen
};

struct Verdict {
  std::string refused;  // why the run does not count; empty when it counts
  std::string game;     // the version of the game that made it
  std::vector<PlayedGame> games;
  RunEnded ended = RunEnded::Program;
  int error = 0;  // the game's error number, when it ended on the error screen
};

// No verdict can be given here: the data folder does not hold the data
// files this build ships. Not the run's fault.
struct NoVerdict : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The verdict on the recording `bytes` (any bytes at all). The data files
// that a recording does not keep whole are read from `data_folder`; throws
// NoVerdict when a file that the run needs from there is not the one this
// build ships.
Verdict JudgeRun(std::string_view bytes, const std::string& data_folder);

// The verdict as one JSON object on a line of its own:
//   {"format": 3, "game": "1.0.0", "games": [{"score": 30, "level": 1,
//    "kills": 6, "bombs": 3, "seconds": 41.2, "name": "ACE"}],
//    "ended": "program"}
// with "ended": "error", "error": N for a run that ended on the error
// screen; {"refused": "the reason"} for a refused run. Names are UTF-8.
std::string VerdictJson(const Verdict& verdict);

}  // namespace orv
