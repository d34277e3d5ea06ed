// The page's game controllers as PC keys: the standard layout's inputs
// with the desktop's default bindings, a stick's thresholds, two inputs
// on one key, and a pad that goes away.

#include "platform/web/page_pads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv {
namespace {

// The events as a recording writes them: d72x a key down (x: extended), u72x up.
std::string Written(const std::vector<HostEvent>& events) {
  std::string text;
  for (const HostEvent& e : events) {
    if (!text.empty()) text += ' ';
    text += e.kind == HostEvent::Kind::KeyDown ? 'd' : 'u';
    text += std::to_string(e.scan);
    if (e.extended) text += 'x';
  }
  return text;
}

constexpr int kLeftStickAcross = PagePads::kAxis + 0;
constexpr int kLeftStickDown = PagePads::kAxis + 1;
constexpr int kRightStickAcross = PagePads::kAxis + 2;

TEST(PagePadsTest, TheStandardLayoutPlaysWithTheDesktopsBindings) {
  struct Step {
    const char* what;
    int pad;
    int input;
    double value;
    const char* events;
  };
  const Step steps[] = {
      {"Start is Enter", 0, 9, 1, "d28"},
      {"and lets go", 0, 9, 0, "u28"},
      {"A fires: the left Ctrl", 0, 0, 1, "d29"},
      {"B bombs: the left Alt", 0, 1, 1, "d56"},
      {"Y pauses: Space", 0, 3, 1, "d57"},
      {"Back is Esc", 0, 8, 1, "d1"},
      {"X is bound to nothing", 0, 2, 1, ""},
      {"nor is a trigger", 0, 6, 1, ""},
      {"the D-pad's up is the separate arrow", 0, 12, 1, "d72x"},
      {"the stick up too: the key stays held", 0, kLeftStickDown, -1, ""},
      {"the D-pad lets go: the stick holds it", 0, 12, 0, ""},
      {"the stick back: released", 0, kLeftStickDown, 0, "u72x"},
      {"the stick a little left: nothing", 0, kLeftStickAcross, -0.45, ""},
      {"half way: left", 0, kLeftStickAcross, -0.5, "d75x"},
      {"back to 0.4: still held", 0, kLeftStickAcross, -0.4, ""},
      {"below a third: released", 0, kLeftStickAcross, -0.3, "u75x"},
      {"from left to right at once", 0, kLeftStickAcross, -1, "d75x"},
      {"", 0, kLeftStickAcross, 1, "u75x d77x"},
      {"the right stick is bound to nothing", 0, kRightStickAcross, 1, ""},
      {"a second pad's D-pad on the key the first holds", 1, 15, 1, ""},
      {"the first pad goes away: the second still holds Right", -1, 0, 0, "u29 u56 u57 u1"},
      {"the second lets go", 1, 15, 0, "u77x"},
      {"inputs the layout has not", 1, 17, 1, ""},
      {"", 1, PagePads::kAxis + 4, 1, ""},
  };
  PagePads pads;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    std::vector<HostEvent> out;
    if (step.pad < 0) pads.Unplug(0, out);
    else pads.Take(step.pad, step.input, step.value, out);
    EXPECT_EQ(Written(out), step.events);
  }
}

TEST(PagePadsTest, TheFocusGoingReleasesEveryInputWithoutEventsOfItsOwn) {
  PagePads pads;
  std::vector<HostEvent> out;
  pads.Take(0, 0, 1, out);
  pads.ReleaseAll();        // the machine counts every key as released
  pads.Take(0, 0, 0, out);  // so letting go says nothing
  pads.Take(0, 0, 1, out);  // and the next press presses again
  EXPECT_EQ(Written(out), "d29 d29");
}

}  // namespace
}  // namespace orv
