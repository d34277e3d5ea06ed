#pragma once
// The browser host: the screen on the page's canvas, the page's keyboard
// and touch controls as PC key events, the PC speaker through Web Audio,
// the clock. The machine's waits yield to the browser (Asyncify), so the
// program and the machine run in the browser exactly as on the desktop.
//
// The page (site/orvantis.js) does the browser's side: it queues the
// events, draws the frames, runs the audio and keeps the player's files.

#include <functional>
#include <memory>
#include <string>

#include "platform/core/host.h"

namespace orv {

class WebHost : public Host {
 public:
  static std::unique_ptr<WebHost> Create();

  // The page asks for the run to be recorded.
  virtual bool RecordAsked() = 0;
  // The game wrote the file `name` into the player's folder: the page
  // persists the folder.
  virtual void FileWritten(const std::string& name) = 0;
  // A line for the page's console (a file not found, say).
  virtual void Tell(const std::string& line) = 0;
  // The run ended on the error screen because the player's stored file
  // `name` could not be read: the page offers it for download and to put
  // the shipped one back.
  virtual void OfferShipped(const std::string& name) = 0;
  // The recording the page fetched to be watched (?watch=ID), as a file
  // of the page's own; empty when it plays a game.
  virtual std::string WatchAsked() = 0;
  // `asked` is called whenever the page asks for the run so far (to send
  // it to the world hall of fame): while the host takes the page's
  // events, in the machine's polls and waits, so never while the program
  // sleeps. The asking gives the machine no event.
  virtual void OnRunAsked(std::function<void()> asked) = 0;
};

}  // namespace orv
