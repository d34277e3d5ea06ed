#pragma once
// Runs the whole program on a rig's headless host: from the main sequence
// with the rig's fresh shared state until the program ends, the script of
// keys runs out or the virtual clock reaches `limit`.

#include "program/program.h"
#include "tests/support/rig.h"

namespace orv {

inline RunEnd RunWholeProgram(Rig& rig, Nanos limit = 600 * kSecond) {
  return rig.host.Run(rig.machine, [&] { RunProgram(rig.state); }, limit);
}

}  // namespace orv
