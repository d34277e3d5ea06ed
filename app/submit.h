#pragma once
// What `orvantis --submit FILE --name NAME` does: the recorded run sent to
// a server of the world hall of fame (POST /api/v1/runs?name=NAME), and its
// answer in words: the games its replay verified, the rank of the best one
// in the world table and the run's address there, or why the run was not
// taken, each outcome with an exit status of its own.

#include <string>

namespace orv {

// The exit statuses of --submit.
inline constexpr int kSubmitTaken = 0;      // the run is in the world hall of fame (now, or sent before)
inline constexpr int kSubmitNotSent = 1;    // no server is known, the file cannot be read, or libcurl cannot be loaded
inline constexpr int kSubmitRefused = 3;    // the server refused the run or its name
inline constexpr int kSubmitNoAnswer = 4;   // no answer: the server is down, slow or no world hall of fame
inline constexpr int kSubmitBusy = 5;       // the server cannot take it now; try again later

struct Submission {
  std::string server;  // the server's address, http://... or https://...
  std::string file;    // the recording
  std::string name;    // the name the run goes by in the world table
  int connect_seconds = 10;
  int total_seconds = 60;  // the server replays the run before it answers
};

struct SubmitOutcome {
  int status = kSubmitNotSent;
  std::string out;  // what goes to standard output (the run taken)
  std::string err;  // what goes to standard error, a line each without the program's name
};

// An address the game can send to: http:// or https:// and a server's name.
bool ServerAddress(const std::string& address);

SubmitOutcome SubmitRun(const Submission& submission);

}  // namespace orv
