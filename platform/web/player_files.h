#pragma once
// The player's files in the browser. The page keeps them in a folder that
// the browser persists (IndexedDB, mounted at the player's folder); the
// game runs in a folder of its own that holds the shipped data with the
// player's files laid over it, so that what a game wrote is read in place
// of what the page ships. Every file the game writes is kept in the
// player's folder too, replaced there in one step, and the page is told,
// so that it persists the folder.
//
// Host-free: the native build tests it on folders on disk.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/journal/journal.h"

namespace orv {

// Copies every regular file of the folder `player` into `game`, replacing
// the file of its name there. Returns the names copied, sorted; none when
// `player` cannot be read.
std::vector<std::string> LayPlayerFilesOver(const std::string& player, const std::string& game);

// Passes every input of the run to the journal it wraps (a live run's, or
// a recorder's, which notes the files), and keeps a copy of each file
// written in the player's folder.
class KeepingJournal : public Journal {
 public:
  // Told after each file the game wrote: its name, and whether it is kept
  // in the player's folder (false: that write failed, the game's did not).
  using Kept = std::function<void(const std::string& name, bool kept)>;

  KeepingJournal(Journal& inner, std::string player_folder, Kept kept);
  ~KeepingJournal() override;

  void Start(double& time_of_day, Nanos& clock) override { inner_.Start(time_of_day, clock); }
  std::optional<Nanos> Step(uint64_t step, Nanos clock, std::optional<Nanos> jump) override {
    return inner_.Step(step, clock, jump);
  }
  void Intake(uint64_t intake, Nanos clock, std::vector<HostEvent>& events) override {
    inner_.Intake(intake, clock, events);
  }
  bool Replaying() const override { return inner_.Replaying(); }
  void IdleEnded(uint64_t idle, Nanos ended_at) override { inner_.IdleEnded(idle, ended_at); }
  std::optional<Nanos> ReplayedIdle(uint64_t idle, Nanos clock, Nanos until) override {
    return inner_.ReplayedIdle(idle, clock, until);
  }
  void End(JournalEnd end, uint64_t step) override { inner_.End(end, step); }
  FileStore& files() override;

 private:
  class KeepingStore;
  Journal& inner_;
  std::unique_ptr<KeepingStore> store_;
};

}  // namespace orv
