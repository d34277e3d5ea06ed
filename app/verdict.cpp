// The verdict of a replay: the checks of a recording before it is replayed,
// the replay with an observer of its games, and the verdict in JSON.

#include "app/verdict.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/shipped_digests.h"
#include "frontend/high_score_file.h"
#include "frontend/high_score_merge.h"
#include "platform/display/cp437.h"
#include "platform/files/file_store.h"
#include "platform/headless/headless_host.h"
#include "platform/journal/recording.h"
#include "platform/machine/replay.h"
#include "program/program.h"
#include "program/state.h"

namespace orv {

namespace {

// The files that are the player's own: the game writes them, so a run may
// read them as the player's game left them.
constexpr std::string_view kPlayersFiles[] = {high_scores::kFileName, "gameback.gra"};

bool PlayersFile(std::string_view name) {
  return std::find(std::begin(kPlayersFiles), std::end(kPlayersFiles), name) !=
         std::end(kPlayersFiles);
}

const FileDigest* ShippedDigestOf(std::string_view name) {
  for (const ShippedDigest& shipped : ShippedDigests())
    if (name == shipped.name) return &shipped.digest;
  return nullptr;
}

// Why a run that read these files is not a run of this build's game; empty
// when it is.
std::string DataFilesRefusal(const Recording& recording) {
  for (const RecordedRead& read : recording.reads) {
    if (PlayersFile(read.name)) continue;
    const std::string name = Printable(read.name);
    const FileDigest* shipped = ShippedDigestOf(read.name);
    if (!shipped) return "the run read a file " + name + " that this build does not ship";
    if (read.missing) return "the run did not find the " + name + " that this build ships";
    if (read.digest != *shipped)
      return "the run read a " + name + " that is not the one this build ships";
  }
  return "";
}

// The shipped files that the replay will read from the data folder (those
// the recording does not keep whole) must be this build's.
void CheckDataFolder(const Recording& recording, const std::string& data_folder) {
  FileStore folder;
  folder.UseFolders({data_folder}, data_folder);
  for (const RecordedRead& read : recording.reads) {
    if (read.missing || read.bytes || PlayersFile(read.name)) continue;
    if (folder.DigestOnDisk(read.name) != *ShippedDigestOf(read.name))
      throw NoVerdict("the data folder " + data_folder + " does not hold the " +
                      Printable(read.name) + " that this build ships");
  }
}

// Why the recording's format or game is not this build's; empty when both are.
std::string VersionRefusal(const Recording& recording) {
  if (recording.game != GameVersion())
    return "the run was played on version " + Printable(recording.game) +
           " of the game, not on this version (" + std::string(GameVersion()) + ")";
  return "";
}

std::string FormatRefusal(const OtherRecordingFormat& other) {
  const std::string ours = std::to_string(kRecordingFormat);
  if (other.older)
    return "the run was recorded by an older version of the game (recording format " +
           other.format + "); this version takes format " + ours;
  return "the run was recorded in a format that this version of the game does not know (format " +
         other.format + "; this version takes format " + ours + ")";
}

// The games of a run, as the game's own code tells of them.
class GameNotes : public GameObserver {
 public:
  void GameStarted(const SharedState& s) override {
    ++started_;
    in_game_ = true;
    started_at_ = s.machine.TimerReading();
    bombs_at_start_ = s.Bombs;
  }

  void GameOver(const SharedState& s) override {
    if (!in_game_) return;
    in_game_ = false;
    PlayedGame game;
    game.score = s.Score;
    game.level = s.Level;
    game.kills = s.Kills;
    game.bombs = bombs_at_start_ - s.Bombs;
    game.seconds = s.machine.TimerReading() - started_at_;
    games_.push_back(game);
  }

  void NameEntered(const SharedState&, const std::string& name) override {
    if (games_.empty() || in_game_) return;
    games_.back().name = name.substr(0, name.find_last_not_of(' ') + 1);
  }

  int started() const { return started_; }
  std::vector<PlayedGame>& games() { return games_; }

 private:
  int started_ = 0;
  bool in_game_ = false;
  float started_at_ = 0;
  int bombs_at_start_ = 0;
  std::vector<PlayedGame> games_;
};

// The headless host without what only tests look at: no copy of each
// frame presented, no record of the sounds played. Neither changes the run.
class VerdictHost : public HeadlessHost {
 public:
  void Present(const Display&) override {}
  void AttachSound(SoundQueue&) override {}
};

// Replays the run headless and fills in its games and its end, or why it
// does not replay as recorded.
void ReplayRun(Recording recording, const std::string& data_folder, Verdict& verdict) {
  VerdictHost host;
  Replay replay(std::move(recording), host);
  replay.files().UseFolders({data_folder}, data_folder);
  MergeHighScoreSaves(replay.files());
  GameNotes notes;
  std::unique_ptr<SharedState> state;
  JournalEnd end;
  try {
    end = replay.Run([&](Machine& machine) {
      state = std::make_unique<SharedState>(machine);
      state->Observer = &notes;
      RunProgram(*state);
    });
  } catch (const ReplayError& e) {
    verdict.refused = std::string("the run does not replay as recorded: ") + e.what();
    return;
  } catch (const HostQuit&) {
    verdict.refused = "the run does not replay as recorded: it ends before its recorded end";
    return;
  }
  verdict.games = std::move(notes.games());
  verdict.ended = end == JournalEnd::Quit ? RunEnded::Quit : RunEnded::Program;
  if (state->ErrorNumber != 0) {
    verdict.ended = RunEnded::Error;
    verdict.error = state->ErrorNumber;
  }
  if (verdict.games.empty())
    verdict.refused = notes.started() ? "the run ended before its game was over"
                                      : "the run played no game";
}

// ---- JSON ----

void AppendString(std::string& out, std::string_view utf8) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  for (unsigned char c : utf8) {
    if (c == '"' || c == '\\') {
      out.append(1, '\\').append(1, static_cast<char>(c));
    } else if (c < 0x20) {
      out.append("\\u00").append(1, kHex[c >> 4]).append(1, kHex[c & 15]);
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

std::string Utf8OfCp437(std::string_view text) {
  std::string out;
  for (unsigned char c : text) AppendUtf8(out, Cp437ToUnicode(c));
  return out;
}

void AppendGame(std::string& out, const PlayedGame& game) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f", static_cast<double>(game.seconds));
  out.append("{\"score\": ").append(std::to_string(game.score));
  out.append(", \"level\": ").append(std::to_string(game.level));
  out.append(", \"kills\": ").append(std::to_string(game.kills));
  out.append(", \"bombs\": ").append(std::to_string(game.bombs));
  out.append(", \"seconds\": ").append(seconds);
  if (game.name) {
    out.append(", \"name\": ");
    AppendString(out, Utf8OfCp437(*game.name));
  }
  out += '}';
}

const char* EndedName(RunEnded ended) {
  switch (ended) {
    case RunEnded::Program: return "program";
    case RunEnded::Quit: return "quit";
    case RunEnded::Error: return "error";
  }
  return "?";
}

}  // namespace

Verdict JudgeRun(std::string_view bytes, const std::string& data_folder) {
  Verdict verdict;
  if (bytes.size() > kRecordingLimit) {
    verdict.refused = "the recording is larger than " + std::to_string(kRecordingLimit >> 20) +
                      " MiB, more than any run takes";
    return verdict;
  }
  Recording recording;
  try {
    recording = ReadRecording(bytes);
  } catch (const OtherRecordingFormat& e) {
    verdict.refused = FormatRefusal(e);
    return verdict;
  } catch (const BrokenRecording& e) {
    verdict.refused = std::string("the recording is broken: ") + e.what();
    return verdict;
  }
  verdict.game = recording.game;
  verdict.refused = VersionRefusal(recording);
  if (verdict.refused.empty() && !recording.end)
    verdict.refused = "the run was cut short: its recording stops before the run ended";
  if (verdict.refused.empty()) verdict.refused = DataFilesRefusal(recording);
  if (!verdict.refused.empty()) return verdict;
  CheckDataFolder(recording, data_folder);
  ReplayRun(std::move(recording), data_folder, verdict);
  return verdict;
}

std::string VerdictJson(const Verdict& verdict) {
  std::string out;
  if (!verdict.refused.empty()) {
    out.append("{\"refused\": ");
    AppendString(out, verdict.refused);
    return out.append("}\n");
  }
  out.append("{\"format\": ").append(std::to_string(kRecordingFormat));
  out.append(", \"game\": ");
  AppendString(out, verdict.game);
  out.append(", \"games\": [");
  for (size_t i = 0; i < verdict.games.size(); ++i) {
    if (i) out.append(", ");
    AppendGame(out, verdict.games[i]);
  }
  out.append("], \"ended\": \"").append(EndedName(verdict.ended)).append("\"");
  if (verdict.ended == RunEnded::Error)
    out.append(", \"error\": ").append(std::to_string(verdict.error));
  return out.append("}\n");
}

}  // namespace orv
