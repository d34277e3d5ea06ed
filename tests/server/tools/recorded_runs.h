#pragma once
// Runs played by script on the headless host and recorded, as a player's
// game records them: the recordings that the server's tests and figures
// send. Each is made in a fresh folder with the data files the build
// ships (or a changed copy of one) and a blank hall of fame.

#include <filesystem>
#include <functional>
#include <string>

namespace orv {

struct ScriptedRun {
  // A game ended with Esc after `esc_after_ms` of play and `name` typed
  // into the hall of fame (score 0); or, when `aimed`, a game played to
  // the last life by a player that aims at the lowest enemy, with no name
  // to type, ended with Esc if it still goes on after `aimed_seconds`.
  bool aimed = false;
  int aimed_seconds = 300;
  std::string name = "ACE";
  int esc_after_ms = 5000;
  // The time of day at the start: runs that start at other times go
  // otherwise (the random numbers) and record otherwise.
  double time_of_day = 12 * 3600.0;
};

// The recording's bytes. `change`, when given, is called with the folder
// after the data files are copied in and before the run starts; `score`,
// when given, gets the score of the run's (last) game.
std::string RecordScriptedRun(const ScriptedRun& run,
                              const std::function<void(const std::filesystem::path&)>& change = {},
                              int* score = nullptr);

// Changes one byte in the middle of `file`: a data file that is no longer
// the one the build ships.
void ChangeAByte(const std::filesystem::path& file);

}  // namespace orv
