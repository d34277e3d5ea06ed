#pragma once
// The sizes and FNV-1a 64 hashes of the data files that this build ships,
// built into the game (the build makes their definition with `assetmaker
// digests`, see assets/CMakeLists.txt), so that a verdict knows the shipped
// data wherever it runs.

#include <span>

#include "platform/files/file_store.h"

namespace orv {

struct ShippedDigest {
  const char* name;
  FileDigest digest;
};

std::span<const ShippedDigest> ShippedDigests();

}  // namespace orv
