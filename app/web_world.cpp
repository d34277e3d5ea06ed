// The page's part of the world hall of fame: games told, the run handed
// over, a run watched.

#include "app/web_world.h"

#include <emscripten.h>

#include <cstdio>
#include <exception>
#include <utility>

#include "platform/core/errors.h"
#include "platform/display/cp437.h"
#include "platform/journal/recording.h"
#include "platform/machine/replay.h"
#include "program/program.h"

// ---- The page's side (site/orvantis-world.js) ----

EM_JS(void, orv_world_game_started, (), { OrvantisWorld.gameStarted(); });
EM_JS(void, orv_world_game_over, (int score, int level), { OrvantisWorld.gameOver(score, level); });
EM_JS(void, orv_world_name_entered, (const char* name), { OrvantisWorld.nameEntered(UTF8ToString(name)); });
EM_JS(void, orv_world_run_handed, (const char* path), { OrvantisWorld.runHanded(UTF8ToString(path)); });
// The watched run came to its end (`ended` 1) or could not be played
// (`ended` 0, `why` says why).
EM_JS(void, orv_world_watch_ended, (int ended, const char* why), {
  OrvantisWorld.watchEnded(ended !== 0, UTF8ToString(why));
});

namespace orv {

namespace {

// Where the run so far goes for the page to send.
constexpr const char* kHandedRun = "/recording/sent.rec";

}  // namespace

void PageGames::GameStarted(const SharedState&) { orv_world_game_started(); }

void PageGames::GameOver(const SharedState& s) { orv_world_game_over(s.Score, s.Level); }

void PageGames::NameEntered(const SharedState&, const std::string& name) {
  std::string utf8;
  for (unsigned char c : name.substr(0, name.find_last_not_of(' ') + 1)) AppendUtf8(utf8, Cp437ToUnicode(c));
  orv_world_name_entered(utf8.c_str());
}

void HandTheRunWhenAsked(WebHost& host, const Recorder& recorder) {
  host.OnRunAsked([&recorder] {
    const std::string run = recorder.CopyClosedAtLastIntake();
    bool written = false;
    if (std::FILE* out = run.empty() ? nullptr : std::fopen(kHandedRun, "wb")) {
      written = std::fwrite(run.data(), 1, run.size(), out) == run.size();
      written = std::fclose(out) == 0 && written;
    }
    orv_world_run_handed(written ? kHandedRun : "");
  });
}

int WatchRun(WebHost& host, const std::string& path, const std::string& game_folder) {
  Recording recording;
  try {
    recording = LoadRecording(path);
  } catch (const BrokenRecording& e) {
    orv_world_watch_ended(0, e.what());
    return 1;
  }
  try {
    Replay replay(std::move(recording), host);
    replay.files().UseFolders({game_folder}, game_folder);
    // A run sent while it went on ends as a closed window: its last screen
    // stays shown.
    if (replay.Run([](Machine& machine) { RunProgram(machine); }) == JournalEnd::Quit)
      host.Present(replay.machine().display());
  } catch (const ReplayError& e) {
    orv_world_watch_ended(0, e.what());
    return 1;
  } catch (const std::exception& e) {
    orv_world_watch_ended(0, e.what());
    return 1;
  }
  orv_world_watch_ended(1, "");
  return 0;
}

}  // namespace orv
