// Orvantis in the browser: the page's host, the machine and the program's
// shared state on the files the page laid out, recorded when the page asks
// (and then handed to the page as it goes, to send to the world hall of
// fame); or a run the page fetched, watched.
//
// Before main the page has put the shipped data into the game's folder and
// read the player's folder back from the browser's storage. The files are
// placed as on the desktop: read from the player's folder first, then from
// the game's, and written into the player's, which the page persists after
// each write.

#include <exception>
#include <filesystem>
#include <memory>
#include <string>

#include "app/web_world.h"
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

}  // namespace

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
    }
  } catch (const std::exception& e) {
    host->Tell(e.what());
    return 1;
  }
  if (recorder && !recorder->error().empty())
    host->Tell(std::string("the recording is incomplete: ").append(recorder->error()));
  return 0;
}
