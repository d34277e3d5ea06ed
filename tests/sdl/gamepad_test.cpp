// Game controllers on the player's host: SDL's virtual joysticks plugged
// in while the host runs, their buttons and sticks as PC key events.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "platform/display/display.h"

#include "tests/sdl/sdl_rig.h"

namespace orv {
namespace {

class GamepadTest : public SdlHostTest {
 protected:
  // A pad plugged into a running host, announced and opened.
  std::unique_ptr<TestPad> Plug() {
    auto pad = std::make_unique<TestPad>();
    // The axes and buttons at rest make no keys.
    EXPECT_EQ(Events(), "");
    return pad;
  }
};

TEST_F(GamepadTest, EachButtonAndStickDirectionGivesItsPcKey) {
  Open();
  std::unique_ptr<TestPad> pad = Plug();
  struct Case {
    const char* name;
    std::function<void(bool)> move;  // true: pushed, false: let go
    const char* pressed;
    const char* released;
  };
  auto button = [&](SDL_GameControllerButton b) { return [&, b](bool down) { pad->Button(b, down); }; };
  auto axis = [&](SDL_GameControllerAxis a, int value) {
    return [&, a, value](bool pushed) { pad->Axis(a, pushed ? value : VirtualPad::Rest(a)); };
  };
  const Case cases[] = {
      // The D-pad and the left stick: the separate arrow keys.
      {"D-pad up", button(SDL_CONTROLLER_BUTTON_DPAD_UP), "v+72", "^+72"},
      {"D-pad down", button(SDL_CONTROLLER_BUTTON_DPAD_DOWN), "v+80", "^+80"},
      {"D-pad left", button(SDL_CONTROLLER_BUTTON_DPAD_LEFT), "v+75", "^+75"},
      {"D-pad right", button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), "v+77", "^+77"},
      {"stick up", axis(SDL_CONTROLLER_AXIS_LEFTY, -32768), "v+72", "^+72"},
      {"stick down", axis(SDL_CONTROLLER_AXIS_LEFTY, 32767), "v+80", "^+80"},
      {"stick left", axis(SDL_CONTROLLER_AXIS_LEFTX, -32768), "v+75", "^+75"},
      {"stick right", axis(SDL_CONTROLLER_AXIS_LEFTX, 32767), "v+77", "^+77"},
      // Fire, bomb, pause, Enter and Esc.
      {"A", button(SDL_CONTROLLER_BUTTON_A), "v29", "^29"},
      {"B", button(SDL_CONTROLLER_BUTTON_B), "v56", "^56"},
      {"Y", button(SDL_CONTROLLER_BUTTON_Y), "v57", "^57"},
      {"Start", button(SDL_CONTROLLER_BUTTON_START), "v28", "^28"},
      {"Back", button(SDL_CONTROLLER_BUTTON_BACK), "v1", "^1"},
      // The rest gives nothing unless the player binds it.
      {"X", button(SDL_CONTROLLER_BUTTON_X), "", ""},
      {"a shoulder", button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER), "", ""},
      {"the right stick", axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767), "", ""},
      {"a trigger", axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767), "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.move(true);
    EXPECT_EQ(Events(), c.pressed);
    EXPECT_EQ(Events(), "");  // held: the machine repeats it, not the host
    c.move(false);
    EXPECT_EQ(Events(), c.released);
  }
}

TEST_F(GamepadTest, AStickCountsFromHalfWayAndBackBelowAThird) {
  Open();
  std::unique_ptr<TestPad> pad = Plug();
  const struct {
    int value;
    const char* events;
  } steps[] = {
      {12000, ""},       // resting near the middle
      {16000, ""},       // not yet half way
      {17000, "v+77"},   // past it
      {32767, ""},       //
      {12000, ""},       // still more than a third
      {10000, "^+77"},   // back
      {-20000, "v+75"},  // straight to the other side
      {20000, "^+75 v+77"},
      {0, "^+77"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.value);
    pad->Axis(SDL_CONTROLLER_AXIS_LEFTX, step.value);
    EXPECT_EQ(Events(), step.events);
  }
}

TEST_F(GamepadTest, TwoInputsOnOneKeyHoldItUntilBothLetGo) {
  Open();
  std::unique_ptr<TestPad> pad = Plug();
  std::unique_ptr<TestPad> second = Plug();
  pad->Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  EXPECT_EQ(Events(), "v+75");
  pad->Axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
  second->Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  EXPECT_EQ(Events(), "");
  pad->Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
  pad->Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  EXPECT_EQ(Events(), "");
  second->Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
  EXPECT_EQ(Events(), "^+75");
}

TEST_F(GamepadTest, UnpluggingAPadReleasesWhatItHeldAndOnlyThat) {
  Open();
  std::unique_ptr<TestPad> pad = Plug();
  std::unique_ptr<TestPad> second = Plug();
  pad->Button(SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_EQ(Events(), "v29");
  pad->Axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
  EXPECT_EQ(Events(), "v+75");
  second->Button(SDL_CONTROLLER_BUTTON_B, true);
  EXPECT_EQ(Events(), "v56");
  second->Button(SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_EQ(Events(), "");
  pad->Unplug();
  // Fire stays held by the second pad.
  EXPECT_EQ(Events(), "^+75");
  second->Unplug();
  const std::string released = Events();
  EXPECT_TRUE(released == "^56 ^29" || released == "^29 ^56") << released;
  // A pad plugged in again works as the first did.
  std::unique_ptr<TestPad> again = Plug();
  again->Button(SDL_CONTROLLER_BUTTON_START, true);
  EXPECT_EQ(Events(), "v28");
}

TEST_F(GamepadTest, LosingTheFocusReleasesThePadsKeysWithEveryOther) {
  Open();
  std::unique_ptr<TestPad> pad = Plug();
  pad->Button(SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_EQ(Events(), "v29");
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_EQ(Events(), "*");
  // The button let go later is no second release; pressed again, it fires.
  pad->Button(SDL_CONTROLLER_BUTTON_A, false);
  EXPECT_EQ(Events(), "");
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  pad->Button(SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_EQ(Events(), "v29");
}

TEST_F(GamepadTest, APadButtonEndsTheWaitOnTheFinalScreen) {
  Host& host = Open();
  std::unique_ptr<TestPad> pad = Plug();
  // Should the button not end it, a close request does, a while later.
  const SDL_TimerID fallback = SDL_AddTimer(
      5000,
      [](Uint32, void*) -> Uint32 {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        return 0;
      },
      nullptr);
  pad->Button(SDL_CONTROLLER_BUTTON_START, true);
  Display screen;
  const auto start = std::chrono::steady_clock::now();
  host.ProgramEnded(screen);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  SDL_RemoveTimer(fallback);
}

// The host looks at the pads itself between its slices of sleep: a press
// while the program waits long for a key ends the wait, not its deadline.
TEST_F(GamepadTest, APadButtonPressedDuringALongWaitForAKeyEndsIt) {
  Host& host = Open();
  std::unique_ptr<TestPad> pad = Plug();
  const SDL_TimerID press = SDL_AddTimer(
      100,
      [](Uint32, void* pad) -> Uint32 {
        static_cast<VirtualPad*>(pad)->Button(SDL_CONTROLLER_BUTTON_A, true);
        return 0;
      },
      pad.get());
  const Nanos deadline = host.Now() + 10 * kSecond;
  EXPECT_TRUE(host.Wait(deadline, WaitReason::Key));
  EXPECT_LT(host.Now(), deadline - 5 * kSecond);
  EXPECT_EQ(Events(), "v29");
  SDL_RemoveTimer(press);
}

// A pad with a device node of its own wakes the host by its input alone:
// the host does not look at it between slices of sleep (an input that does
// not show on the node goes unseen in a wait), a press on it ends a long
// wait for a key, and pulling it out releases what it held.
TEST_F(GamepadTest, APadWithADeviceNodeWakesTheHostByItsOwnInputAlone) {
  options_.pad_node = VirtualPad::NodeOf;
  Host& host = Open();
  auto pad = std::make_unique<TestPad>((home_.path() / "pad-node").string());
  EXPECT_EQ(Events(), "");
  pad->QuietButton(SDL_CONTROLLER_BUTTON_A, true);
  const Nanos start = host.Now();
  EXPECT_FALSE(host.Wait(start + 300 * kMillisecond, WaitReason::Key));
  EXPECT_EQ(Events(), "");
  const SDL_TimerID press = SDL_AddTimer(
      100,
      [](Uint32, void* pad) -> Uint32 {
        static_cast<VirtualPad*>(pad)->Button(SDL_CONTROLLER_BUTTON_B, true);
        return 0;
      },
      pad.get());
  const Nanos deadline = host.Now() + 10 * kSecond;
  EXPECT_TRUE(host.Wait(deadline, WaitReason::Key));
  EXPECT_LT(host.Now(), deadline - 5 * kSecond);
  // SDL reads the pad as it is now: A held since, and B.
  EXPECT_EQ(Events(), "v29 v56");
  SDL_RemoveTimer(press);
  pad->Unplug();
  EXPECT_TRUE(host.Wait(host.Now() + 10 * kSecond, WaitReason::Key));
  const std::string released = Events();
  EXPECT_TRUE(released == "^56 ^29" || released == "^29 ^56") << released;
}

TEST_F(GamepadTest, ThePlayersBindingsFromTheSettingsFile) {
  WriteSettings(
      "[pad]\n"
      "X = T                 ; a letter, for a name in the hall of fame\n"
      "A = none\n"
      "Left Trigger = Left Alt\n"
      "DPad Up = Keypad 8    ; the keypad's arrow, without the prefix\n");
  Open();
  std::unique_ptr<TestPad> pad = Plug();
  const struct {
    std::function<void()> move;
    const char* events;
  } steps[] = {
      {[&] { pad->Button(SDL_CONTROLLER_BUTTON_X, true); }, "v20"},
      {[&] { pad->Button(SDL_CONTROLLER_BUTTON_A, true); }, ""},
      {[&] { pad->Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767); }, "v56"},
      {[&] { pad->Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true); }, "v72"},
      {[&] { pad->Button(SDL_CONTROLLER_BUTTON_B, true); }, ""},  // Alt, as before: held already
      {[&] { pad->Button(SDL_CONTROLLER_BUTTON_B, false); }, ""},
      {[&] { pad->Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768); }, "^56"},
      {[&] { pad->Button(SDL_CONTROLLER_BUTTON_X, false); }, "^20"},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    steps[i].move();
    EXPECT_EQ(Events(), steps[i].events);
  }
}

}  // namespace
}  // namespace orv
