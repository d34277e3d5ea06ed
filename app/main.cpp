// Orvantis: start the host, the machine and the program's shared state,
// and run the main sequence. The exit status is 0 whenever the program ran.
// A run can be recorded, and a recording replayed in the window or
// without one.

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/kept_runs.h"
#include "app/options.h"
#include "app/run_list.h"
#include "app/submit.h"
#include "app/verdict.h"
#include "frontend/high_score_file.h"
#include "frontend/high_score_merge.h"
#include "platform/display/render.h"
#include "platform/files/file_store.h"
#include "platform/files/game_folders.h"
#include "platform/headless/headless_host.h"
#include "platform/journal/recorder.h"
#include "platform/machine/machine.h"
#include "platform/machine/replay.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/sdl_host.h"
#include "platform/sdl/settings.h"
#include "program/program.h"
// Made by the build: the text of --help (dist/usage.txt) and the icon.
#include "help_text.h"
#include "window_icon_pixels.h"

namespace {

using orv::Options;

std::unique_ptr<orv::Host> OpenWindow(const Options& options) {
  std::vector<std::string> error;
  orv::SdlOptions sdl = options.sdl;
  sdl.settings = orv::DefaultSettingsPath();
  sdl.icon = {orv::kWindowIconWidth, orv::kWindowIconHeight, orv::kWindowIcon};
  std::unique_ptr<orv::Host> host = orv::CreateSdlHost(sdl, error);
  for (const std::string& line : error) std::cerr << "orvantis: " << line << "\n";
  return host;
}

// The files the game writes in the player's folder.
bool WrittenInPlayersFolder(std::string_view name) {
  return name == orv::high_scores::kFileName || name == "gameback.gra" ||
         orv::IsScreenshotName(name);
}

// The new files of saves that a killed run left in `folder`, of the files
// the game writes there.
void RemoveUnfinishedWrites(const std::string& folder,
                            const std::function<bool(std::string_view)>& written_here) {
  for (const std::string& name : orv::FileStore::RemoveUnfinishedWrites(folder, written_here))
    std::cerr << "orvantis: removed " << name << ", left by a save that never finished\n";
}

// Where this run reads its data and keeps the player's files.
orv::GameFolders FindFolders(const Options& options) {
  return orv::FindGameFolders(orv::SearchOfThisProcess(options.data, ORV_INSTALLED_DATA));
}

// The files of a run, live or replayed, where `folders` say. Two copies
// of the game that save the hall of fame at once keep the best of both;
// a replay merges as its recorded run did.
void PlaceFiles(orv::FileStore& files, const orv::GameFolders& folders) {
  files.UseFolders(folders.ReadOrder(), folders.player);
  orv::MergeHighScoreSaves(files);
}

// The settings file's settings for the game's start, as the window reads
// them (which tells on standard error of a broken file): the defaults when
// it is missing or broken.
orv::Settings HostSettings() { return orv::ReadSettings(orv::DefaultSettingsPath()).settings; }

// This run, kept in runs/ of the player's folder with the `keep` newest
// before it (none: keep is 0, or no new file could be made, which standard
// error tells).
std::unique_ptr<orv::Recorder> KeepThisRun(const std::string& player, int keep, std::string& path) {
  if (keep <= 0) return nullptr;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  orv::NewKeptRun run = orv::CreateKeptRun(player, local);
  if (!run.file) {
    std::cerr << "orvantis: this run is not kept: " << run.error << "\n";
    return nullptr;
  }
  std::unique_ptr<orv::Recorder> recorder;
  try {
    recorder = std::make_unique<orv::Recorder>(run.file, run.path);
  } catch (const std::exception& e) {
    std::cerr << "orvantis: this run is not kept: " << e.what() << "\n";
    return nullptr;
  }
  orv::PruneKeptRuns(orv::KeptRunsFolder(player), keep);
  path = run.path;
  return recorder;
}

// A game in the window, recorded when asked, and kept in the player's
// folder when not.
int Play(Options options) {
  const orv::GameFolders folders = FindFolders(options);
  RemoveUnfinishedWrites(folders.player, WrittenInPlayersFolder);
  options.sdl.screenshot_folder = folders.player;
  std::unique_ptr<orv::Host> host = OpenWindow(options);
  if (!host) return 1;
  std::unique_ptr<orv::Recorder> recorder;
  std::string kept_run;
  try {
    if (!options.record.empty()) recorder = std::make_unique<orv::Recorder>(options.record);
    else recorder = KeepThisRun(folders.player, HostSettings().kept_runs.value_or(orv::kDefaultKeptRuns), kept_run);
  } catch (const std::exception& e) {
    std::cerr << "orvantis: cannot record: " << e.what() << "\n";
    return 1;
  }
  // A live run on the files on disk, or one that is recorded. A data file
  // that cannot be read ends the game on its error screen; standard error
  // says which file it was and where it was looked for.
  orv::Journal live;
  orv::Journal& journal = recorder ? *recorder : live;
  journal.files().OnFileNotFound(
      [](const std::string& notice) { std::cerr << "orvantis: " << notice << "\n"; });
  journal.files().OnFileNotWritten(
      [](const std::string& notice) { std::cerr << "orvantis: " << notice << "\n"; });
  PlaceFiles(journal.files(), folders);
  try {
    orv::Machine machine(*host, &journal);
    try {
      orv::RunProgram(machine);
    } catch (const orv::ProgramEnd&) {
      host->ProgramEnded(machine.display());
    } catch (const orv::HostQuit&) {
      // The window was closed: the program ends at once.
    }
  } catch (const std::exception& e) {
    // Only before the error trap exists (the shared arrays cannot be
    // allocated, say): the error screen cannot show it.
    std::cerr << "orvantis: " << e.what() << "\n";
    return 1;
  }
  if (recorder && !recorder->error().empty()) {
    if (options.record.empty()) {
      std::cerr << "orvantis: the kept run " << kept_run << " is incomplete: " << recorder->error() << "\n";
      return 0;
    }
    std::cerr << "orvantis: the recording " << options.record
              << " is incomplete: " << recorder->error() << "\n";
    return 1;
  }
  return 0;
}

// A recording played back in the window, or headless as fast as it goes.
int Replay(Options options) {
  const std::string& path = options.replay;
  const orv::GameFolders folders = FindFolders(options);
  options.sdl.screenshot_folder = folders.player;
  orv::Recording recording;
  try {
    recording = orv::LoadRecording(path);
  } catch (const orv::BrokenRecording& e) {
    std::cerr << "orvantis: " << path << ": " << e.what() << "\n";
    return 1;
  }
  std::unique_ptr<orv::Host> host;
  if (options.headless) host = std::make_unique<orv::HeadlessHost>();
  else if (!(host = OpenWindow(options))) return 1;
  try {
    orv::Replay replay(std::move(recording), *host);
    PlaceFiles(replay.files(), folders);
    const orv::JournalEnd end = replay.Run([](orv::Machine& machine) { orv::RunProgram(machine); });
    const orv::Display& screen = replay.machine().display();
    if (options.headless && end == orv::JournalEnd::Program && screen.mode() == 0)
      std::fputs(orv::TextScreenAsUtf8(screen).c_str(), stdout);
    if (!options.output.empty())
      for (const std::string& left : replay.WriteFiles(options.output))
        std::cerr << "orvantis: removed " << left << ", left by a save that never finished\n";
  } catch (const orv::ReplayError& e) {
    std::cerr << "orvantis: " << path << ": " << e.what() << "\n";
    return 1;
  } catch (const orv::HostQuit&) {
    // The window was closed during the replay.
  } catch (const std::exception& e) {
    std::cerr << "orvantis: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

// Exit status of a refused run's verdict.
constexpr int kRefused = 3;

// The verdict of a recording, as JSON on standard output: 0 for a run that
// counts, kRefused for a refused one, 1 when no verdict can be given here.
int GiveVerdict(const Options& options) {
  const std::string& path = options.replay;
  std::string bytes;
  try {
    bytes = orv::FileStore().ReadWhole(path, orv::kRecordingLimit + 1);
  } catch (const orv::RuntimeError&) {
    std::cerr << "orvantis: " << path << ": cannot be read (it is missing or no regular file)\n";
    return 1;
  }
  const orv::GameFolders folders = FindFolders(options);
  if (folders.data.empty()) {
    std::cerr << "orvantis: no folder holds the game's data: no verdict can be given\n";
    return 1;
  }
  try {
    const orv::Verdict verdict = orv::JudgeRun(bytes, folders.data);
    std::fputs(orv::VerdictJson(verdict).c_str(), stdout);
    return verdict.refused.empty() ? 0 : kRefused;
  } catch (const std::exception& e) {
    std::cerr << "orvantis: no verdict can be given: " << e.what() << "\n";
    return 1;
  }
}

// The kept runs, newest first, with what each is worth.
int ListRuns(const Options& options) {
  const orv::GameFolders folders = FindFolders(options);
  if (folders.data.empty()) {
    std::cerr << "orvantis: no folder holds the game's data: the runs cannot be judged\n";
    return 1;
  }
  const std::string runs = orv::KeptRunsFolder(folders.player);
  try {
    std::cout << orv::RunListing(runs, orv::JudgeKeptRuns(runs, folders.data));
  } catch (const orv::NoVerdict& e) {
    std::cerr << "orvantis: the runs cannot be judged: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

// The run sent to the world hall of fame, and its answer. The server, when
// the command line names none, and how long to wait for it come from the
// settings file.
int Submit(const Options& options) {
  const orv::SettingsFile file = orv::ReadSettings(orv::DefaultSettingsPath());
  if (!file.problem.empty()) std::cerr << "orvantis: " << file.problem << "\n";
  orv::Submission submission;
  submission.server = options.server.empty() ? file.settings.server : options.server;
  submission.file = options.submit;
  submission.name = options.name;
  submission.total_seconds = file.settings.server_timeout.value_or(submission.total_seconds);
  if (submission.server.empty()) {
    std::cerr << "orvantis: no server of the world hall of fame is known: give its address with --server "
                 "URL, or put it in the settings file as [online] server = URL\n";
    return orv::kSubmitNotSent;
  }
  const orv::SubmitOutcome outcome = orv::SubmitRun(submission);
  std::cout << outcome.out;
  if (!outcome.err.empty()) std::cerr << "orvantis: " << outcome.err << "\n";
  return outcome.status;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  const std::string error = orv::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options);
  if (!error.empty()) {
    std::cerr << "orvantis: " << error << "\norvantis: see orvantis --help for the options\n";
    return 2;
  }
  if (options.help) {
    std::cout << orv::kHelpText;
    return 0;
  }
  if (options.version) {
    std::cout << "orvantis " ORV_VERSION "\n";
    return 0;
  }
  if (options.verdict) return GiveVerdict(options);
  if (options.runs) return ListRuns(options);
  if (!options.submit.empty()) return Submit(options);
  return options.replay.empty() ? Play(options) : Replay(options);
}
