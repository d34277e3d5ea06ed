// Delivery of key-slot events at step boundaries, through the machine on
// the headless host.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/rig.h"

namespace orv {
namespace {

using Log = std::vector<std::string>;

// The expected logs below spell these numbers out as text, so changing a slot here means changing
// the logs too. Their order matters as well, because waiting events run lowest slot first.
constexpr int kUpSlot = 15, kDownSlot = 16, kLeftSlot = 17, kCtrlSlot = 19;
constexpr int kArrowFlags = 128;  // the separate arrow keys, behind the extended prefix

class KeySlotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // As the program's start-up does: every shift and lock state off.
    machine.SetKeyboardFlags(0x3F);
    // Each call masks the flags already set. 0x3F leaves Num Lock on and 0x40 then clears it,
    // since the two masks share no bit. Without this the boot state's Num Lock would keep the
    // arrow slots from matching.
    machine.SetKeyboardFlags(0x40);
  }

  // Defines, binds and enables a slot whose handler logs its start and end.
  void Bind(int slot, int flags, int scan, std::function<void()> inside = {}) {
    machine.DefineKey(slot, flags, scan);
    // The slot and the inner action are captured by value because the handler runs long after Bind
    // has returned. The start and end marks make nesting visible: 15, 16, /16, /15 means that 16
    // ran inside 15.
    machine.SetKeyHandler(slot, [this, slot, inside] {
      log.push_back(std::to_string(slot));
      if (inside) inside();
      log.push_back(std::string("/").append(std::to_string(slot)));
    });
    machine.EnableKey(slot);
  }
  void BindArrows() {
    Bind(kUpSlot, kArrowFlags, scan::kUp);
    Bind(kDownSlot, kArrowFlags, scan::kDown);
    Bind(kLeftSlot, kArrowFlags, scan::kLeft);
  }

  // Key events that the machine takes in at its next step boundary.
  void Down(const ScriptKey& key) { rig.host.KeyDownAt(rig.host.Now(), key); }
  void Up(const ScriptKey& key) { rig.host.KeyUpAt(rig.host.Now(), key); }
  // Both events carry the host's present time, so nothing happens until the next boundary takes
  // them in together.
  void Tap(const ScriptKey& key) {
    Down(key);
    Up(key);
  }
  // An operation that changes nothing: one step boundary.
  void Boundary() { machine.SetKeyboardFlags(0xFF); }

  // Must stay declared before the reference below, which binds to a part of it, as members are
  // initialised in the order of declaration.
  Rig rig;
  Machine& machine = rig.machine;
  Log log;
};

TEST_F(KeySlotTest, HandlerRunsAtTheNextBoundaryAndTheKeyNeverReachesTheBuffer) {
  BindArrows();
  Tap(keys::Up);
  EXPECT_TRUE(log.empty());
  Boundary();
  EXPECT_EQ(log, (Log{"15", "/15"}));
  Boundary();
  EXPECT_EQ(log, (Log{"15", "/15"}));
  EXPECT_EQ(machine.ReadKey(), "");
}

TEST_F(KeySlotTest, PressesBeforeABoundaryAreOneEvent) {
  BindArrows();
  Tap(keys::Up);
  Tap(keys::Up);
  Tap(keys::Up);
  // One boundary for each tap: had the presses been queued singly, three runs would show.
  for (int i = 0; i < 3; ++i) Boundary();
  EXPECT_EQ(log, (Log{"15", "/15"}));
}

TEST_F(KeySlotTest, APressDuringItsOwnHandlerRunsItOnceMoreAfterwards) {
  int runs = 0;
  Bind(kUpSlot, kArrowFlags, scan::kUp, [&] {
    // The second run must press nothing, or it would leave an event for a third run.
    if (++runs > 1) return;
    Tap(keys::Up);
    Boundary();
    Tap(keys::Up);
    Boundary();
  });
  Tap(keys::Up);
  Boundary();
  EXPECT_EQ(log, (Log{"15", "/15"}));  // not nested inside itself
  Boundary();
  Boundary();
  EXPECT_EQ(log, (Log{"15", "/15", "15", "/15"}));
}

TEST_F(KeySlotTest, OtherSlotsNestInsideAHandler) {
  Bind(kDownSlot, kArrowFlags, scan::kDown);
  Bind(kUpSlot, kArrowFlags, scan::kUp, [&] {
    Tap(keys::Down);
    Boundary();
  });
  Tap(keys::Up);
  Boundary();
  EXPECT_EQ(log, (Log{"15", "16", "/16", "/15"}));
}

TEST_F(KeySlotTest, QueuedEventsRunOnePerBoundaryInSlotOrder) {
  // Pressed as 17, 16, 15 but run as 15, 16, 17: the slot number decides, not the order of
  // arrival.
  BindArrows();
  Tap(keys::Left);
  Tap(keys::Down);
  Tap(keys::Up);
  Boundary();
  EXPECT_EQ(log, (Log{"15", "/15"}));
  Boundary();
  Boundary();
  EXPECT_EQ(log, (Log{"15", "/15", "16", "/16", "17", "/17"}));
}

TEST_F(KeySlotTest, SlotsOffSendTheirKeysToTheBuffer) {
  BindArrows();
  for (int slot : {kUpSlot, kDownSlot, kLeftSlot}) machine.DisableKey(slot);
  Tap(keys::Up);
  Boundary();
  EXPECT_TRUE(log.empty());
  // The length is given because the text starts with a NUL, at which a plain C string would end. H
  // is 72, the scan code of Up.
  EXPECT_EQ(machine.ReadKey(), std::string("\0H", 2));
}

TEST_F(KeySlotTest, DisableKeyDropsAWaitingEventAndAMark) {
  BindArrows();
  Tap(keys::Up);
  Tap(keys::Down);
  Tap(keys::Left);
  Boundary();                    // runs 15; 16 and 17 wait
  machine.DisableKey(kLeftSlot);  // its boundary runs 16, then 17 is dropped
  machine.EnableKey(kLeftSlot);
  Boundary();
  EXPECT_EQ(log, (Log{"15", "/15", "16", "/16"}));

  machine.HoldKey(kUpSlot);
  Tap(keys::Up);
  Boundary();  // marks the held slot
  machine.DisableKey(kUpSlot);
  machine.EnableKey(kUpSlot);
  // Two boundaries give a surviving mark the chance to run and show in the log.
  Boundary();
  Boundary();
  EXPECT_EQ(log, (Log{"15", "/15", "16", "/16"}));
  EXPECT_EQ(machine.ReadKey(), "");
}

TEST_F(KeySlotTest, HoldKeyKeepsOnePressForEnableKey) {
  BindArrows();
  machine.HoldKey(kUpSlot);
  Tap(keys::Up);
  Boundary();
  Tap(keys::Up);
  Boundary();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(machine.ReadKey(), "");  // a held slot still takes its key
  machine.EnableKey(kUpSlot);
  Boundary();
  // A second boundary shows that the two presses made during the hold left only one event.
  Boundary();
  EXPECT_EQ(log, (Log{"15", "/15"}));
}

TEST_F(KeySlotTest, AHandlerThatSwitchesItsOwnSlotOffLeavesItOff) {
  // The slot is still off after the handler returns, so the second tap goes to the buffer.
  Bind(kUpSlot, kArrowFlags, scan::kUp, [&] { machine.DisableKey(kUpSlot); });
  Tap(keys::Up);
  Boundary();
  Tap(keys::Up);
  Boundary();
  EXPECT_EQ(log, (Log{"15", "/15"}));
  EXPECT_EQ(machine.ReadKey(), std::string("\0H", 2));
}

TEST_F(KeySlotTest, NothingIsDispatchedInsideWaitKey) {
  BindArrows();
  rig.host.Press(keys::Up);
  rig.host.Type("a");
  // WaitKey passes over the arrow, which its slot has taken, and returns the letter; the slot's
  // event waits for the next boundary.
  EXPECT_EQ(machine.WaitKey(), "a");
  EXPECT_TRUE(log.empty());
  Boundary();
  EXPECT_EQ(log, (Log{"15", "/15"}));
}

TEST_F(KeySlotTest, CtrlMatchesFlagsZeroButAnArrowWithCtrlHeldDoesNotMatch) {
  Bind(kCtrlSlot, 0, scan::kCtrl);
  BindArrows();
  Down(keys::LeftCtrl);
  Boundary();
  EXPECT_EQ(log, (Log{"19", "/19"}));
  // Ctrl is still down, so the arrow's state differs from the slot's flags and the key goes to the
  // buffer.
  Tap(keys::Up);
  Boundary();
  EXPECT_EQ(log, (Log{"19", "/19"}));
  EXPECT_EQ(machine.ReadKey(), std::string("\0\x8d", 2));  // Ctrl+Up
  Up(keys::LeftCtrl);
  Tap(keys::Up);
  Boundary();
  EXPECT_EQ(log, (Log{"19", "/19", "15", "/15"}));
}

TEST_F(KeySlotTest, SlotsMatchTheLockStateExactly) {
  // The fixture's own machine will not do here, as SetUp has already cleared its locks.
  Rig fresh;  // as after boot: Num Lock on
  Machine& m = fresh.machine;
  int runs = 0;
  m.DefineKey(kUpSlot, kArrowFlags, scan::kUp);
  m.SetKeyHandler(kUpSlot, [&] { ++runs; });
  m.EnableKey(kUpSlot);
  EXPECT_EQ(m.keyboard().flags(), Keyboard::kNumLock);

  auto tap = [&](const ScriptKey& key) {
    // Held for no time, so the key cannot repeat; the call after it is the boundary that takes it
    // in.
    fresh.host.PressAt(fresh.host.Now(), key, 0);
    m.SetKeyboardFlags(0xFF);
  };
  tap(keys::Up);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(m.ReadKey(), std::string("\0H", 2));

  m.SetKeyboardFlags(0x3F);
  EXPECT_EQ(m.keyboard().flags(), Keyboard::kNumLock);
  m.SetKeyboardFlags(0x40);
  EXPECT_EQ(m.keyboard().flags(), 0);
  tap(keys::Up);
  EXPECT_EQ(runs, 1);

  tap(ScriptKey{scan::kCapsLock, false, std::nullopt});  // Caps Lock on: the arrow no longer matches
  EXPECT_EQ(m.keyboard().flags(), Keyboard::kCapsLock);
  tap(keys::Up);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(m.ReadKey(), std::string("\0H", 2));
}

TEST_F(KeySlotTest, DefineKeyChecksItsArguments) {
  // Each case has a single bad value: a slot just outside 15 to 25, or flags or a scan code that
  // do not fit in a byte. The first is written as a tuple to give the whole list its type.
  for (auto [slot, flags, scan] : {std::tuple{14, 0, 72}, {26, 0, 72}, {15, 256, 72},
                                   {15, -1, 72}, {15, 0, 256}}) {
    SCOPED_TRACE(testing::Message() << slot << " " << flags << " " << scan);
    try {
      machine.DefineKey(slot, flags, scan);
      ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), kIllegalFunctionCall);
    }
  }
}

}  // namespace
}  // namespace orv
