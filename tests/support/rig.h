#pragma once
// A fresh machine on the headless host, with the program's shared state.

#include "platform/headless/headless_host.h"
#include "platform/machine/machine.h"
#include "program/state.h"

namespace orv {

struct Rig {
  explicit Rig(double time_of_day = 12 * 3600.0) : host(time_of_day), machine(host), state(machine) {}
  HeadlessHost host;
  Machine machine;
  SharedState state;
};

}  // namespace orv
