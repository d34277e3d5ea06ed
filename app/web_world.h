#pragma once
// The page's part of the world hall of fame (the page's side is
// site/orvantis-world.js): the games of a run told to the page as they end,
// so that it offers to send the run; the run so far handed to the page
// when it asks; and a run fetched from the server played back in the
// canvas, its pace set by the page's keys and buttons.

#include <string>

#include "platform/journal/recorder.h"
#include "platform/web/web_host.h"
#include "program/state.h"

namespace orv {

// Tells the page of each game's end (its score and level) and of the name
// typed into the hall of fame for it.
class PageGames : public GameObserver {
 public:
  void GameStarted(const SharedState& s) override;
  void GameOver(const SharedState& s) override;
  void NameEntered(const SharedState& s, const std::string& name) override;
};

// From now on, whenever the page asks for the run, the run so far (the
// recording closed at its last intake) goes into a file of the page's and
// the page is told which; an empty name when there is none to send.
void HandTheRunWhenAsked(WebHost& host, const Recorder& recorder);

// Plays the recording in the file `path` back on the page's host, the
// shipped data read from `game_folder`; the page is told when it has come
// to its end, or why it could not be played. Returns main's exit status.
int WatchRun(WebHost& host, const std::string& path, const std::string& game_folder);

}  // namespace orv
