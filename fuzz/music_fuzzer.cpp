// Any bytes as music strings, one a line, played one after the other on a
// machine of the headless host, so that the music state carries over as
// it does in the game. The virtual clock keeps the time bounded however
// long the music. Clean ends: each string plays, or gives 5. The queue
// never holds more than its 38 entries, and foreground music returns only
// once it has played out.

#include <string_view>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv::fuzz;
  FreshMachine fresh;
  orv::Machine& m = fresh.machine;
  std::string_view all(reinterpret_cast<const char*>(data), size);
  while (true) {
    const size_t line_end = all.find('\n');
    const std::string music(all.substr(0, line_end));
    try {
      m.PlayMusic(music);
      if (!m.music().background && m.sound().PlayedOut(m.clock()) > m.clock())
        Finding("foreground music returned before it had played out");
    } catch (const orv::RuntimeError& e) {
      RequireErrorIn(e, {orv::kIllegalFunctionCall}, "PlayMusic");
    }
    if (m.sound().Unfinished(m.clock()) > orv::SoundQueue::kCapacity)
      Finding("the sound queue holds more than its entries");
    if (line_end == std::string_view::npos) break;
    all.remove_prefix(line_end + 1);
  }
  return 0;
}
