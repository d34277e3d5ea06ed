#pragma once
// The emulated DOS machine: every operation the program calls, under the
// names the program uses. One object; the program's routines reach the
// machine only through it.
//
// Every operation starts with a step boundary: the host's pending events
// are taken in, presses that match an enabled or held key slot mark it,
// and one queued key event runs its handler (its slot held while it runs;
// other slots' handlers may nest). Nothing is dispatched inside the error
// trap, WaitKey or foreground music.
//
// Time: each operation costs emulated time (pacing.h); the machine waits
// whenever its clock runs ahead of the host's, and presents the screen at
// most once a frame while it waits. A program that polls the clock, the
// keyboard or both, in any mix, without anything changing is put to sleep
// until the next tick, key or frame: the machine never busy-waits.
//
// Inputs: everything that can make one run differ from another goes
// through the machine's journal (journal.h), which records a run or
// replays a recorded one.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/host.h"
#include "platform/core/indexed_array.h"
#include "platform/core/time.h"
#include "platform/display/display.h"
#include "platform/files/files.h"
#include "platform/input/keyboard.h"
#include "platform/journal/journal.h"
#include "platform/sound/sound.h"

namespace orv {

class Machine {
 public:
  // Without a journal the machine runs live, on the files on disk.
  explicit Machine(Host& host, Journal* journal = nullptr);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // ---- Display ----
  void SetScreenMode(int mode);
  void SetTextSize(int columns, int rows);
  void ClearScreen(ClearPart part = ClearPart::Whole);
  void SetPalette(int index, int64_t packed);
  void DrawLine(int x1, int y1, int x2, int y2, int colour);
  void DrawBox(int x1, int y1, int x2, int y2, int colour);
  void FillBox(int x1, int y1, int x2, int y2, int colour);
  void PlotPixel(int x, int y, int colour);
  void DrawCircle(int x, int y, double radius, int colour);
  void GetImage(int x1, int y1, int x2, int y2, ImageArray& array, int index);
  void PutImage(const ImageArray& array, int index, int x, int y, PutAction action);
  void SetViewport(int x1, int y1, int x2, int y2, std::optional<int> fill = {},
                   std::optional<int> border = {});
  void ResetViewport();
  void SetTextWindow(int top, int bottom);
  void SetTextColour(int foreground);
  void SetTextColour(int foreground, int background);
  void MoveCursor(std::optional<int> row, std::optional<int> column = {},
                  std::optional<bool> visible = {}, std::optional<int> start = {},
                  std::optional<int> stop = {});
  void PrintText(const std::string& text, bool line_end);
  void PrintNumber(double value, bool line_end, bool bare = false);
  void LoadScreen(const std::string& name, int offset = 0);
  void SaveScreen(const std::string& name, int offset = 0, int length = 64000);

  // ---- Sound ----
  void PlayMusic(const std::string& music);
  void PlayTone(double frequency, double duration_ticks);
  void Beep();

  // ---- Keyboard ----
  void DefineKey(int slot, int flags, int scan);
  void SetKeyHandler(int slot, std::function<void()> handler);
  void EnableKey(int slot);
  void DisableKey(int slot);
  void HoldKey(int slot);
  std::string ReadKey();
  std::string WaitKey();
  void SetKeyboardFlags(int mask);
  void RunCommand(const std::string& command);

  // ---- Clock and random numbers ----
  // The time of day at which the current clock tick began, in seconds and
  // whole hundredths (h * 3600 + m * 60 + s + hundredths / 100). It is the
  // time of day at start plus the machine's clock since, and runs on past
  // midnight (24:00:00.05 reads 86400.05), so that differences stay right.
  float Timer();
  // What Timer would read now, without being an operation: no step
  // boundary, no cost, no idle count. For observers of a run, which must
  // not change it.
  float TimerReading() const;
  float Random();
  void Randomize(double seed);

  // ---- Files ----
  void OpenFile(const std::string& name, FileMode mode, int channel);
  void CloseFile(int channel);
  bool AtEndOfFile(int channel);
  void ReadItem(int channel, int16_t& value);
  void ReadItem(int channel, float& value);
  void ReadItem(int channel, std::string& value);
  void WriteItem(int channel, int16_t value);
  void WriteItem(int channel, float value);
  // The last file closed for writing was saved merged with what another
  // copy of the game saved there meanwhile (FileStore::MergeSaves), so that
  // it holds more than was written. A question about that close, not an
  // operation: no step boundary and no cost, so that a run that merges
  // nothing goes step for step as before.
  bool LastSaveMerged() const { return files_.last_save_merged(); }

  // ---- The program's end and its error trap ----
  // Closes the files, stops the sound and throws ProgramEnd.
  [[noreturn]] void EndProgram();
  // From now on no key handler is dispatched (the error trap is running).
  void EnterErrorTrap() { in_error_trap_ = true; }

  // ---- For hosts and tests ----
  Display& display() { return display_; }
  const Display& display() const { return display_; }
  Keyboard& keyboard() { return keyboard_; }
  SoundQueue& sound() { return sound_; }
  const MusicState& music() const { return music_; }
  Host& host() { return host_; }
  Nanos clock() const { return clock_; }
  uint64_t boundaries() const { return boundaries_; }

 private:
  // The step boundary at the start of every operation. Polls (clock reads,
  // keyboard reads, end of file tests) say what they are, for the idle
  // detection: any other operation is something happening.
  enum class Operation { Other, Poll };
  void Step(Operation op = Operation::Other);
  // A poll found nothing new: counts it, and sleeps once there were many.
  void QuietPoll();
  // Takes the host's pending events into the keyboard; without
  // `ask_host` the host is not asked and only the intake is counted.
  void TakeInput(bool ask_host);
  void RunHandler(int slot);
  // Adds an operation's emulated cost and waits while the clock is ahead.
  void Spend(Nanos cost);
  // Waits until `until`, or for waits other than pacing until input
  // arrives or a held key repeats; true when it ended by input. Waits
  // other than pacing are counted and go through the journal: a replay
  // ends them as recorded (ReplayIdle).
  bool Idle(Nanos until, WaitReason reason);
  // Presents when due and sleeps on the host.
  bool WaitOnHost(Nanos until, WaitReason reason);
  bool ReplayIdle(uint64_t idle, Nanos until, WaitReason reason);
  void PresentIfDue(Nanos now);
  int64_t CurrentTick() const;          // clock ticks since midnight
  Nanos TickStart(int64_t tick) const;  // machine time at which a tick begins
  void StopSound();                     // empties the queue, silences the speaker
  // Queues one entry, first waiting while the queue is full.
  void QueueSound(SoundKind kind, double frequency, int ticks);
  // Waits, dispatching no key handler, until the clock reaches `until`.
  void WaitForSound(Nanos until);
  // In foreground mode, waits until the queued music has played out.
  void WaitForForeground();

  Host& host_;
  Journal plain_journal_;
  Journal& journal_;
  Display display_;
  Keyboard keyboard_;
  Files files_;
  SoundQueue sound_;
  MusicState music_;

  Nanos clock_ = 0;             // emulated time since start
  Nanos last_present_ = -kForever / 2;
  uint64_t boundaries_ = 0;
  uint64_t intakes_ = 0;  // calls of TakeInput
  Nanos poll_interval_;               // the host's PollInterval
  Nanos next_host_poll_ = -kForever;  // host time from which a boundary asks the host again
  uint64_t idles_ = 0;    // waits other than pacing
  double time_of_day_at_start_ = 0;
  bool in_error_trap_ = false;

  // Idle detection. What the running loop polls, since the last other
  // operation of the routine that runs it (a key handler is a routine of
  // its own: the polls of the loop it interrupts are kept for that loop).
  struct Polling {
    bool clock = false;
    bool keys = false;
  };
  Polling polling_;
  int quiet_polls_ = 0;  // polls in a row that found nothing new
  int64_t last_tick_read_ = -1;

  uint32_t random_state_ = 327680;

  std::vector<HostEvent> events_;
};

}  // namespace orv
