// Any bytes as a recording, read as `--replay FILE` reads it; what reads is
// replayed as `--replay FILE --headless` does, in a copy of the game's
// files, since a recording keeps only the small files whole.
//
// Clean ends: the reader refuses the bytes (BrokenRecording); the replay
// says the run does not go as recorded (ReplayError, also for a recording
// cut short), or ends as recorded, or the recording closes the window
// (HostQuit). Any other exception, a crash, a sanitizer report or a replay
// that does not end is a finding; so is a read that takes more memory at
// its peak than RecordingMemoryBound allows for the input's size.

#include <sanitizer/allocator_interface.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/machine/replay.h"
#include "program/program.h"

namespace orv::fuzz {

namespace {

// The heap that the program takes while it is counted, at its peak, from
// the sanitizer's allocation hooks. Memory taken before and given back
// meanwhile counts against what is taken: it lowers the count.
class HeapPeak {
 public:
  static void Start() {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(Taken, Given) != 0;
    if (!installed) Finding("the allocation hooks cannot be installed");
    live_ = peak_ = 0;
    counting_ = true;
  }
  static size_t Stop() {
    counting_ = false;
    return static_cast<size_t>(peak_);
  }

 private:
  static void Taken(const volatile void*, size_t size) {
    if (!counting_) return;
    live_ += static_cast<int64_t>(size);
    peak_ = std::max(peak_, live_);
  }
  static void Given(const volatile void* block) {
    if (counting_) live_ -= static_cast<int64_t>(__sanitizer_get_allocated_size(const_cast<const void*>(block)));
  }
  static inline bool counting_ = false;
  static inline int64_t live_ = 0, peak_ = 0;
};

// Reads the recording; none when the reader refuses it. Either way its
// peak of memory must stay within the bound for its size.
std::optional<Recording> ReadCounted(std::string_view bytes) {
  std::optional<Recording> recording;
  HeapPeak::Start();
  try {
    recording = ReadRecording(bytes);
  } catch (const BrokenRecording&) {
  }
  const size_t peak = HeapPeak::Stop();
  if (peak > RecordingMemoryBound(bytes.size()))
    Finding("reading a recording of " + std::to_string(bytes.size()) + " bytes took " +
            std::to_string(peak) + " bytes of memory, beyond its bound of " +
            std::to_string(RecordingMemoryBound(bytes.size())));
  return recording;
}

void ReplayHeadless(Recording recording) {
  WorkingDirectory in_game_copy(GameCopy());
  HeadlessHost host;
  try {
    Replay replay(std::move(recording), host);
    replay.Run([](Machine& machine) {
      SharedState state(machine);
      RunProgram(state);
    });
  } catch (const ReplayError&) {
  } catch (const HostQuit&) {
  }
}

}  // namespace

}  // namespace orv::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv::fuzz;
  std::optional<orv::Recording> recording =
      ReadCounted(std::string_view(reinterpret_cast<const char*>(data), size));
  if (recording) ReplayHeadless(std::move(*recording));
  return 0;
}
