// The test host: its script of keys, its clock, its runs and captures.

#include <gtest/gtest.h>

#include "platform/display/render.h"
#include "platform/headless/headless_host.h"
#include "platform/machine/machine.h"
#include "tests/support/captures.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

// The events the host has for the machine now, as "v57" (down) and "^57"
// (up), with "+" for the extended prefix and "=c" for the character.
std::string Take(HeadlessHost& host) {
  std::vector<HostEvent> events;
  host.Poll(events);
  std::string out;
  for (const HostEvent& e : events) {
    if (!out.empty()) out += ' ';
    switch (e.kind) {
      case HostEvent::Kind::KeyDown: out += 'v'; break;
      case HostEvent::Kind::KeyUp: out += '^'; break;
      case HostEvent::Kind::ReleaseAll: out += "release"; continue;
      case HostEvent::Kind::Quit: out += "quit"; continue;
    }
    if (e.extended) out += '+';
    out += std::to_string(e.scan);
    if (e.has_character) out += "=" + std::string(1, static_cast<char>(e.character));
  }
  return out;
}

constexpr Nanos ms = kMillisecond;

TEST(HeadlessScriptTest, TimedKeysArriveAtTheirTimes) {
  HeadlessHost host;
  host.PressAt(100 * ms, keys::Space, 30 * ms);
  EXPECT_EQ(Take(host), "");
  // A tick wait that ends before the key passes without it.
  EXPECT_FALSE(host.Wait(60 * ms, WaitReason::Tick));
  EXPECT_EQ(host.Now(), 60 * ms);
  EXPECT_EQ(Take(host), "");
  // A wait for a key jumps the clock to the press, then to the release.
  EXPECT_TRUE(host.Wait(kForever, WaitReason::Key));
  EXPECT_EQ(host.Now(), 100 * ms);
  EXPECT_EQ(Take(host), "v57= ");
  EXPECT_TRUE(host.Wait(kForever, WaitReason::Tick));
  EXPECT_EQ(host.Now(), 130 * ms);
  EXPECT_EQ(Take(host), "^57");
  EXPECT_THROW(host.Wait(kForever, WaitReason::Key), ScriptEnded);
}

TEST(HeadlessScriptTest, PacingSleepsToItsTimeWhateverArrives) {
  HeadlessHost host;
  host.PressAt(10 * ms, keys::Up);
  EXPECT_TRUE(host.Wait(40 * ms, WaitReason::Pace));
  EXPECT_EQ(host.Now(), 40 * ms);
  EXPECT_EQ(Take(host), "v+72");
}

TEST(HeadlessScriptTest, KeysForTheNextWaitComeOnlyWhenTheProgramWaitsForAKey) {
  HeadlessHost host;
  host.Press(keys::Enter);
  host.PressAt(0, keys::Char('a'));  // behind the Enter, though its time has come
  // Pacing and the clock pass the key by.
  EXPECT_FALSE(host.Wait(2 * kSecond, WaitReason::Pace));
  EXPECT_FALSE(host.Wait(3 * kSecond, WaitReason::Tick));
  EXPECT_EQ(Take(host), "");
  // The wait for a key gets it at once, pressed and released, and the timed
  // key behind it, whose time has passed, with it.
  EXPECT_TRUE(host.Wait(kForever, WaitReason::Key));
  EXPECT_EQ(host.Now(), 3 * kSecond);
  EXPECT_EQ(Take(host), std::string("v28=\r ^28 v30=a ^30"));
  EXPECT_TRUE(host.ScriptDone());
}

TEST(HeadlessScriptTest, KeysAfterADelayCountFromThePreviousItem) {
  HeadlessHost host;
  host.Press(keys::Enter);
  host.PressAfter(200 * ms, keys::LeftCtrl, 100 * ms);
  host.PressAfter(1 * kSecond, keys::Esc);
  EXPECT_FALSE(host.Wait(500 * ms, WaitReason::Tick));  // the Enter waits for a key wait
  ASSERT_TRUE(host.Wait(kForever, WaitReason::Key));
  EXPECT_EQ(Take(host), std::string("v28=\r ^28"));
  ASSERT_TRUE(host.Wait(kForever, WaitReason::Tick));
  EXPECT_EQ(host.Now(), 700 * ms);
  EXPECT_EQ(Take(host), "v29");
  ASSERT_TRUE(host.Wait(kForever, WaitReason::Tick));
  EXPECT_EQ(host.Now(), 800 * ms);
  EXPECT_EQ(Take(host), "^29");
  ASSERT_TRUE(host.Wait(kForever, WaitReason::Tick));
  EXPECT_EQ(host.Now(), 1800 * ms);
  EXPECT_EQ(Take(host), std::string("v1=\x1b"));
}

TEST(HeadlessScriptTest, TypedTextIsOneKeyPerWaitWithShiftHeldWhereItIsNeeded) {
  HeadlessHost host;
  host.Type("Hi!");
  const char* expected[] = {"v42 v35=H ^35 ^42", "v23=i ^23", "v42 v2=! ^2 ^42"};
  for (const char* keys : expected) {
    ASSERT_TRUE(host.Wait(kForever, WaitReason::Key));
    EXPECT_EQ(Take(host), keys);
  }
  EXPECT_THROW(host.Wait(kForever, WaitReason::Key), ScriptEnded);
}

TEST(HeadlessScriptTest, TheClockStopsAtTheTimeLimit) {
  HeadlessHost host;
  host.SetTimeLimit(kSecond);
  EXPECT_FALSE(host.Wait(900 * ms, WaitReason::Tick));
  EXPECT_THROW(host.Wait(1100 * ms, WaitReason::Pace), TimeLimitReached);
  EXPECT_EQ(host.Now(), kSecond);
}

// Each way a run can end, with a body that ends that way.
TEST(HeadlessHostRunTest, SaysHowTheRunEnded) {
  struct Case {
    const char* name;
    std::function<void(HeadlessHost&)> script;
    std::function<void(Machine&)> body;
    RunEnd end;
    Nanos ends_at;
  };
  const Case cases[] = {
      {"the program ends", [](HeadlessHost& h) { h.Press(keys::Space); },
       [](Machine& m) { m.WaitKey(); m.EndProgram(); }, RunEnd::ProgramEnd, 0},
      {"a key wait with no keys left", [](HeadlessHost& h) { h.PressAt(kSecond, keys::Space); },
       [](Machine& m) { for (;;) m.WaitKey(); }, RunEnd::ScriptEnded, kSecond + 50 * ms},
      {"a clock loop runs into the limit", [](HeadlessHost&) {},
       [](Machine& m) { for (;;) m.Timer(); }, RunEnd::TimeLimit, 5 * kSecond},
      {"the window is closed", [](HeadlessHost& h) { h.EventAt(2 * kSecond, HostEvent{HostEvent::Kind::Quit}); },
       [](Machine& m) { for (;;) m.Timer(); }, RunEnd::Quit, 2 * kSecond},
      {"the body returns", [](HeadlessHost&) {}, [](Machine& m) { m.Timer(); }, RunEnd::Returned, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessHost host;
    Machine machine(host);
    c.script(host);
    EXPECT_EQ(RunEndName(host.Run(machine, [&] { c.body(machine); }, 5 * kSecond)), RunEndName(c.end));
    EXPECT_EQ(host.Now(), c.ends_at);
    EXPECT_EQ(host.ended(), c.end == RunEnd::ProgramEnd);
  }
}

TEST(HeadlessHostRunTest, KeepsTheFramesItWasShown) {
  HeadlessHost host;
  Machine machine(host);
  host.RecordFrames(true);
  host.PressAt(kSecond, keys::Space);
  machine.SetScreenMode(13);
  machine.WaitKey();  // presents the graphics screen while it waits
  machine.FillBox(0, 0, 9, 9, 4);
  machine.SetScreenMode(0);
  machine.PrintText("Bye", false);
  host.Run(machine, [&] { machine.EndProgram(); });
  // The graphics screen was shown while the program waited for the key.
  ASSERT_GE(host.frames().size(), 1u);
  EXPECT_EQ(host.frames()[0].at, 0);
  EXPECT_EQ(host.frames()[0].display.mode(), 13);
  EXPECT_EQ(host.presents(), static_cast<int>(host.frames().size()));
  EXPECT_EQ(host.last_presented()->mode(), host.frames().back().display.mode());
  // The end keeps the screen as it stood, presented or not.
  ASSERT_TRUE(host.final_screen());
  EXPECT_EQ(CaptureText(*host.final_screen()).substr(0, 4), "Bye\n");
}

TEST(CaptureTest, TheScreenIsWrittenAsPngAndReadsBackTheSame) {
  TempDir dir;
  HeadlessHost host;
  Machine machine(host);
  machine.SetScreenMode(13);
  machine.SetPalette(4, 63 + 256 * 31);  // red 63, green 31: shown as 255, 125
  machine.FillBox(10, 20, 19, 29, 4);
  ASSERT_TRUE(CaptureScreenPng(machine.display(), "screen.png"));
  std::optional<RgbImage> back = ReadPng("screen.png");
  ASSERT_TRUE(back);
  ASSERT_EQ(back->width, 320);
  ASSERT_EQ(back->height, 200);
  EXPECT_EQ(back->rgb, RenderScreen(machine.display()).rgb);
  const uint8_t* p = &back->rgb[(25 * 320 + 15) * 3];
  EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{255, 125, 0}));

  // The text screen at its own size.
  machine.SetScreenMode(0);
  machine.PrintText("Text", true);
  ASSERT_TRUE(CaptureScreenPng(machine.display(), "text.png"));
  back = ReadPng("text.png");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 720);
  EXPECT_EQ(back->height, 400);
  EXPECT_EQ(CaptureText(machine.display()).substr(0, 5), "Text\n");

  EXPECT_FALSE(CaptureScreenPng(machine.display(), "no/such/dir/x.png"));
  EXPECT_FALSE(ReadPng("missing.png"));
}

}  // namespace
}  // namespace orv
