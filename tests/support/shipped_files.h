#pragma once
// The data files that the build ships, copied from the folder where the
// build made them (never from the game's folder, where a played game leaves
// its background, the player's hall of fame and screenshots).

#include <filesystem>

#include "shipped_data.h"  // made by the build

namespace orv {

// Copies every shipped data file from `from` into the folder `into`,
// replacing what is there under the same name.
inline void CopyShippedFiles(const std::filesystem::path& into,
                             const std::filesystem::path& from = kShippedDataDir) {
  for (const char* name : kShippedDataFiles)
    std::filesystem::copy_file(from / name, into / name,
                               std::filesystem::copy_options::overwrite_existing);
}

}  // namespace orv
