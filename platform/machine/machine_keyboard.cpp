// The machine's keyboard operations: key slots and their handlers, reading
// and waiting for keys, the shift and lock flags, and the start-up
// command that sets the keyboard's rate.

#include <cctype>
#include <cstdlib>
#include <sstream>

#include "platform/machine/machine.h"

namespace orv {

void Machine::DefineKey(int slot, int flags, int scan) {
  Step();
  keyboard_.DefineKey(slot, flags, scan);
}

void Machine::SetKeyHandler(int slot, std::function<void()> handler) {
  Step();
  keyboard_.SetHandler(slot, std::move(handler));
}

void Machine::EnableKey(int slot) {
  Step();
  keyboard_.EnableKey(slot);
}

void Machine::DisableKey(int slot) {
  Step();
  keyboard_.DisableKey(slot);
}

void Machine::HoldKey(int slot) {
  Step();
  keyboard_.HoldKey(slot);
}

void Machine::SetKeyboardFlags(int mask) {
  Step();
  keyboard_.AndFlags(static_cast<uint8_t>(mask));
}

std::string Machine::ReadKey() {
  Step(Operation::Poll);
  polling_.keys = true;
  std::string key = keyboard_.ReadKey();
  if (key.empty()) QuietPoll();
  else quiet_polls_ = 0;
  return key;
}

std::string Machine::WaitKey() {
  Step();
  for (;;) {
    if (std::optional<char> c = keyboard_.ReadCharacter()) return std::string(1, *c);
    if (Idle(kForever, WaitReason::Key)) TakeInput(true);
  }
}

namespace {

// Typematic rates of the keyboard controller, in tenths of characters a
// second, for the command's RATE=32 (fastest) down to RATE=1.
constexpr int kTypematicTenths[32] = {300, 267, 240, 218, 200, 185, 171, 160, 150, 133, 120,
                                      109, 100, 92,  86,  80,  75,  67,  60,  55,  50,  46,
                                      43,  40,  37,  33,  30,  27,  25,  23,  21,  20};

}  // namespace

void Machine::RunCommand(const std::string& command) {
  Step();
  // Only the keyboard-rate command is known; it is emulated, never handed to
  // a shell. Anything else does nothing.
  std::string upper;
  for (char c : command) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::istringstream words(upper);
  std::string word;
  std::vector<std::string> parts;
  while (words >> word) parts.push_back(word);
  if (parts.size() >= 2 && parts.back() == "NUL" && parts[parts.size() - 2] == ">") {
    parts.resize(parts.size() - 2);
  } else if (!parts.empty() && parts.back() == ">NUL") {
    parts.pop_back();
  }
  if (parts.size() < 2 || parts[0] != "MODE" || parts[1] != "CON") return;
  int rate = 0, delay = 0;
  for (size_t i = 2; i < parts.size(); ++i) {
    const std::string& p = parts[i];
    if (p.rfind("RATE=", 0) == 0) rate = std::atoi(p.c_str() + 5);
    else if (p.rfind("DELAY=", 0) == 0) delay = std::atoi(p.c_str() + 6);
    else return;
  }
  if (rate < 1 || rate > 32 || delay < 1 || delay > 4) return;
  keyboard_.SetTypematic(delay * 250 * kMillisecond,
                         kSecond * 10 / kTypematicTenths[32 - rate]);
}

}  // namespace orv
