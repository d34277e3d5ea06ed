// The player's files laid over the shipped data, and kept as they are written.

#include "platform/web/player_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/core/errors.h"
#include "platform/files/item_reader.h"

namespace orv {

std::vector<std::string> LayPlayerFilesOver(const std::string& player, const std::string& game) {
  namespace fs = std::filesystem;
  std::vector<std::string> copied;
  std::error_code error;
  for (fs::directory_iterator it(player, error), end; !error && it != end; it.increment(error)) {
    std::error_code failed;
    if (!it->is_regular_file(failed)) continue;
    const fs::path name = it->path().filename();
    fs::copy_file(it->path(), fs::path(game) / name, fs::copy_options::overwrite_existing, failed);
    if (!failed) copied.push_back(name.string());
  }
  std::sort(copied.begin(), copied.end());
  return copied;
}

// The wrapped journal's files, each one written also replaced in the
// player's folder.
class KeepingJournal::KeepingStore : public FileStore {
 public:
  KeepingStore(FileStore& inner, std::string folder, Kept kept)
      : inner_(inner), folder_(std::move(folder)), kept_(std::move(kept)) {}

  std::unique_ptr<ItemReader> OpenItems(const std::string& name) override {
    return inner_.OpenItems(name);
  }
  std::string ReadWhole(const std::string& name, size_t max_bytes) override {
    return inner_.ReadWhole(name, max_bytes);
  }
  void WriteWhole(const std::string& name, const std::string& bytes) override {
    inner_.WriteWhole(name, bytes);  // a failure here is the game's: nothing to keep
    bool kept = true;
    try {
      player_.WriteWhole(folder_ + "/" + name, bytes);
    } catch (const RuntimeError&) {
      kept = false;
    }
    if (kept_) kept_(name, kept);
  }

 private:
  FileStore& inner_;
  FileStore player_;  // the player's folder, written as the game's files are
  std::string folder_;
  Kept kept_;
};

KeepingJournal::KeepingJournal(Journal& inner, std::string player_folder, Kept kept)
    : inner_(inner),
      store_(std::make_unique<KeepingStore>(inner.files(), std::move(player_folder),
                                            std::move(kept))) {}

KeepingJournal::~KeepingJournal() = default;

FileStore& KeepingJournal::files() { return *store_; }

}  // namespace orv
