#pragma once
// Program flow and resources: the main sequence and its stages, the screen
// effects, the palette routine, the error screen and the credits.

#include <string>

#include "program/state.h"

namespace orv {

// The main sequence after the arrays exist: the four stages, each to its
// end, with the program-wide error trap around them. Ends by throwing
// ProgramEnd (or HostQuit when the window is closed).
void RunProgram(SharedState& s);
// The whole program on the machine, with shared state of its own: what
// the game's start (the desktop's, the page's, a replay's) runs.
void RunProgram(Machine& machine);

// Loading screen, resource files, key bindings, error trap.
void LoadResources(SharedState& s);
void ShowProgress(SharedState& s, float from, float to);
// The game's key slots 15 to 22: the arrows under the shift flags of
// setup.dat, then Ctrl, Alt, Space and Esc with none, each bound to its
// handler. Defined and bound, but left off.
void BindKeys(SharedState& s, int16_t arrow_key_flags);

// Logo, presents and title screens with their tunes; a key skips the rest.
void Intro(SharedState& s);

// Wipes: "Line", "Circle1", "Circle2"; anything else ends on the error screen.
void ScreenEffect(SharedState& s, const std::string& kind, int colour);
void SetPaletteColour(SharedState& s, int index, double red, double green, double blue);

// The error screen; never returns.
[[noreturn]] void ErrorTrap(SharedState& s);
[[noreturn]] void ErrorHandler(SharedState& s, const std::string& kind);

// Closing credits, closing text and play time; never returns.
[[noreturn]] void Credits(SharedState& s);
void RollCredits(SharedState& s);
void ShowPlayTime(SharedState& s);

}  // namespace orv
