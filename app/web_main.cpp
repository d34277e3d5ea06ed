// Orvantis in the browser: the page's host, the machine and the program's
// shared state on the files the page laid out, recorded when the page asks
// (and then handed to the page as it goes, to send to the world hall of
// fame); or a run the page fetched, watched.
//
// Before main the page has put the shipped data into the game's folder and
// read the player's folder back from the browser's storage. The files are
// placed as on the desktop: read from the player's folder first, then from
// the game's, and written into the player's, which the page stores after
// each write; a save of the hall of fame merges what another tab of the
// page stored meanwhile, as a second copy's on the desktop.

#include <emscripten.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "app/web_world.h"
#include "frontend/high_score_file.h"
#include "frontend/high_score_merge.h"
#include "platform/files/file_store.h"
#include "platform/journal/recorder.h"
#include "platform/machine/machine.h"
#include "platform/web/web_host.h"
#include "program/program.h"

namespace {

constexpr const char* kGameFolder = "/game";
constexpr const char* kPlayerFolder = "/player";
// Where the page finds a recording to offer as a download.
constexpr const char* kRecording = "/recording/orvantis.rec";

// The player's stored hall of fame does not read as the game reads it: the
// run ended on the error screen, and every run would.
bool PlayersTableBroken() {
  std::ifstream file(std::string(kPlayerFolder).append("/").append(orv::high_scores::kFileName),
                     std::ios::binary);
  if (!file) return false;
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  return !orv::HighScoresReadable(bytes);
}

}  // namespace

// The page's store merges with this when another tab stored the hall of
// fame between this tab's save and its store (orvantis-store.js): the
// table to store, from the table as this tab knew it (`base_size` < 0:
// none), its own, and the stored one. The result stays until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* orv_merge_table(const char* base, int base_size,
                                                            const char* ours, int ours_size,
                                                            const char* theirs, int theirs_size,
                                                            int* size) {
  static std::string merged;
  std::optional<std::string> known;
  if (base_size >= 0) known.emplace(base, static_cast<size_t>(base_size));
  merged = orv::MergeHighScores(known, std::string(ours, static_cast<size_t>(ours_size)),
                                std::string(theirs, static_cast<size_t>(theirs_size)));
  *size = static_cast<int>(merged.size());
  return merged.data();
}

int main() {
  std::unique_ptr<orv::WebHost> host = orv::WebHost::Create();
  if (const std::string watched = host->WatchAsked(); !watched.empty())
    return orv::WatchRun(*host, watched, kGameFolder);
  std::unique_ptr<orv::Recorder> recorder;
  if (host->RecordAsked()) {
    try {
      std::filesystem::create_directories(std::filesystem::path(kRecording).parent_path());
      // Copies of the run so far, for the world hall of fame.
      recorder = std::make_unique<orv::Recorder>(kRecording, true);
      orv::HandTheRunWhenAsked(*host, *recorder);
    } catch (const std::exception& e) {
      host->Tell(std::string("cannot record: ").append(e.what()));
    }
  }
  orv::Journal live;
  orv::Journal& journal = recorder ? *recorder : live;
  orv::FileStore& files = journal.files();
  files.UseFolders({kPlayerFolder, kGameFolder}, kPlayerFolder);
  orv::MergeHighScoreSaves(files);
  files.OnFileNotFound([&](const std::string& notice) { host->Tell(notice); });
  files.OnFileWritten([&](const std::string& name) { host->FileWritten(name); });
  try {
    orv::Machine machine(*host, &journal);
    orv::SharedState state(machine);
    orv::PageGames games;
    state.Observer = &games;
    try {
      orv::RunProgram(state);
    } catch (const orv::ProgramEnd&) {
      host->ProgramEnded(machine.display());
      if (PlayersTableBroken()) host->OfferShipped(orv::high_scores::kFileName);
    }
  } catch (const std::exception& e) {
    host->Tell(e.what());
    return 1;
  }
  if (recorder && !recorder->error().empty())
    host->Tell(std::string("the recording is incomplete: ").append(recorder->error()));
  return 0;
}
