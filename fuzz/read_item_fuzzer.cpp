// Any bytes as a sequential file, read item by item as numbers (16-bit and
// single), as strings, and as a mix of the three chosen by the bytes
// themselves, each pass until the end of the file or an error.
//
// Clean ends: 62 (input past end) and, for numbers, 6 (overflow). Every item
// must use up at least one byte, a string keeps at most 32767 characters,
// a single is never infinite, and once AtEndOfFile says so the next item
// is 62.

#include <cmath>

#include "fuzz/fuzz_support.h"
#include "platform/files/item_reader.h"

namespace orv::fuzz {

namespace {

enum class Kind { Integer, Single, Text };

constexpr const char* kFileName = "items.dat";
constexpr int kChannel = 1;

void ReadOne(Machine& m, Kind kind) {
  switch (kind) {
    case Kind::Integer: {
      int16_t value = 0;
      m.ReadItem(kChannel, value);
      break;
    }
    case Kind::Single: {
      float value = 0;
      m.ReadItem(kChannel, value);
      if (!std::isfinite(value)) Finding("a single read as " + std::to_string(value));
      break;
    }
    case Kind::Text: {
      std::string value;
      m.ReadItem(kChannel, value);
      if (value.size() > ItemReader::kMaxString)
        Finding("a string of " + std::to_string(value.size()) + " characters");
      break;
    }
  }
}

// One pass over the file; `kind_of` gives the kind of the n-th item.
template <typename KindOf>
void ReadAll(Machine& m, const std::string& path, size_t size, KindOf kind_of,
             bool ask_for_end) {
  m.OpenFile(path, FileMode::Read, kChannel);
  // Each item uses at least one byte, and the read after the last one is 62.
  const size_t most_reads = size + 1;
  size_t n = 0;
  try {
    for (; n <= most_reads; ++n) {
      const bool at_end = ask_for_end && m.AtEndOfFile(kChannel);
      ReadOne(m, kind_of(n));
      if (at_end) Finding("an item was read after AtEndOfFile said the end");
    }
    Finding("more items than bytes: an item used up nothing");
  } catch (const RuntimeError& e) {
    if (kind_of(n) == Kind::Text)
      RequireErrorIn(e, {kInputPastEnd}, "reading a string");
    else
      RequireErrorIn(e, {kInputPastEnd, kOverflow}, "reading a number");
  }
  m.CloseFile(kChannel);
}

}  // namespace

}  // namespace orv::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv::fuzz;
  const std::string path = WriteInput(kFileName, data, size);
  FreshMachine fresh;
  orv::Machine& m = fresh.machine;
  for (Kind kind : {Kind::Integer, Kind::Single, Kind::Text})
    ReadAll(m, path, size, [kind](size_t) { return kind; }, false);
  auto mixed = [data, size](size_t n) {
    return size == 0 ? Kind::Text : static_cast<Kind>(data[n % size] % 3);
  };
  ReadAll(m, path, size, mixed, true);
  return 0;
}
