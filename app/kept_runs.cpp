// The kept runs in runs/ of the player's folder: their names, a new one
// made without following a link, the list of them, and the oldest removed.

#include "app/kept_runs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/files/game_folders.h"

namespace orv {

namespace {

// The kept runs have no index: a file's name alone holds its place in time, written by KeptRunName
// and read back by OrderOfKeptRun, so the two must change together. Listing and pruning sort by
// what the names say, not by file times. Creating, listing and pruning each open the folder anew
// and reach its files through that descriptor. Creating removes nothing; the caller prunes
// afterwards, when the new run already counts among those kept.
constexpr const char* kRunsFolderName = "runs";
constexpr const char* kExtension = ".rec";
// The numbers of the runs begun in one minute go no higher.
constexpr int kMostRunsInAMinute = 9999;

// A descriptor closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same number twice, and the second close could hit a file opened since.
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// The folder of the kept runs, opened without following a link at its name.
int OpenRunsFolder(const std::string& folder) {
  // O_NOFOLLOW guards only the last part of the path; links in earlier parts are still followed.
  return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool Digits(std::string_view text) {
  // all_of holds for an empty range, so emptiness is tested apart.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The kept runs in the open folder, by name, newest first.
std::vector<std::string> KeptRunsIn(int folder) {
  std::vector<std::pair<KeptRunOrder, std::string>> runs;
  // closedir closes the descriptor it reads, so it gets a duplicate and `folder` stays open for
  // fstatat. The two share one read position: list a descriptor only once after opening it.
  const int listing = ::dup(folder);
  if (listing < 0) return {};
  DIR* dir = ::fdopendir(listing);
  if (!dir) {
    ::close(listing);
    return {};
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    const std::optional<KeptRunOrder> order = OrderOfKeptRun(name);
    struct stat info;
    // A link is judged as itself, not its target, so a link named like a run is passed over, as is
    // a file that has just vanished.
    if (!order || ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
      continue;
    runs.emplace_back(*order, name);
  }
  ::closedir(dir);
  // Minutes have fixed width, so text order is time order; numbers compare as integers, which puts
  // -10 after -2.
  std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::string> names;
  for (auto& run : runs) names.push_back(std::move(run.second));
  return names;
}

}  // namespace

std::string KeptRunsFolder(const std::string& player) {
  std::string folder = player;
  if (!folder.empty() && folder.back() != '/') folder.append("/");
  return folder.append(kRunsFolderName);
}

std::string KeptRunName(const std::tm& local, int number) {
  char minute[32];
  std::strftime(minute, sizeof minute, "%Y-%m-%d-%H%M", &local);
  std::string name = minute;
  if (number > 1) name.append("-").append(std::to_string(number));
  return name.append(kExtension);
}

std::optional<KeptRunOrder> OrderOfKeptRun(std::string_view name) {
  // YYYY-MM-DD-HHMM, then -N (no leading zero, at least 2), then .rec.
  constexpr size_t kMinute = 15;
  const std::string_view extension = kExtension;
  // At least 19 characters, which keeps the fixed positions read below within the name.
  if (name.size() < kMinute + extension.size() || !name.ends_with(extension)) return std::nullopt;
  const std::string_view minute = name.substr(0, kMinute);
  if (!Digits(minute.substr(0, 4)) || minute[4] != '-' || !Digits(minute.substr(5, 2)) || minute[7] != '-' ||
      !Digits(minute.substr(8, 2)) || minute[10] != '-' || !Digits(minute.substr(11, 4)))
    return std::nullopt;
  KeptRunOrder order{std::string(minute), 1};
  std::string_view rest = name.substr(kMinute, name.size() - kMinute - extension.size());
  if (rest.empty()) return order;
  // At most a dash and four digits, matching kMostRunsInAMinute and keeping stoi from overflowing.
  if (rest[0] != '-' || rest.size() < 2 || rest.size() > 5 || !Digits(rest.substr(1)) || rest[1] == '0')
    return std::nullopt;
  order.number = std::stoi(std::string(rest.substr(1)));
  // "-1" is refused because the first run of a minute has no suffix.
  if (order.number < 2) return std::nullopt;
  return order;
}

NewKeptRun CreateKeptRun(const std::string& player, const std::tm& local) {
  NewKeptRun run;
  const std::string folder = KeptRunsFolder(player);
  if (!MakeFolders(player)) {
    run.error = player + " cannot be made";
    return run;
  }
  // EEXIST may also mean a link or a file; opening it below tells.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    run.error = folder + ": " + std::strerror(errno);
    return run;
  }
  Descriptor runs(OpenRunsFolder(folder));
  if (runs.get() < 0) {
    run.error = folder + (errno == ELOOP || errno == ENOTDIR ? ": not a folder of its own (a link, or a file)"
                                                             : std::string(": ") + std::strerror(errno));
    return run;
  }
  for (int number = 1; number <= kMostRunsInAMinute; ++number) {
    const std::string name = KeptRunName(local, number);
    const int fd = ::openat(runs.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // O_EXCL tests and creates in one step, so two copies starting together get different names.
    if (fd < 0 && errno == EEXIST) continue;
    run.path = folder + "/" + name;
    if (fd < 0) {
      run.error = run.path + ": " + std::strerror(errno);
      return run;
    }
    run.file = ::fdopen(fd, "wb");
    if (!run.file) {
      run.error = run.path + ": " + std::strerror(errno);
      ::close(fd);
    }
    return run;
  }
  run.error = folder + ": every name of this minute is taken";
  return run;
}

std::vector<std::string> ListKeptRuns(const std::string& folder) {
  Descriptor runs(OpenRunsFolder(folder));
  if (runs.get() < 0) return {};
  return KeptRunsIn(runs.get());
}

std::vector<std::string> PruneKeptRuns(const std::string& folder, int keep) {
  Descriptor runs(OpenRunsFolder(folder));
  if (runs.get() < 0) return {};
  std::vector<std::string> names = KeptRunsIn(runs.get());
  std::vector<std::string> removed;
  // A negative `keep` counts as 0 and removes all. With 52 runs and `keep` 50, indexes 50 and 51
  // go.
  for (size_t i = static_cast<size_t>(std::max(keep, 0)); i < names.size(); ++i)
    if (::unlinkat(runs.get(), names[i].c_str(), 0) == 0) removed.push_back(names[i]);
  return removed;
}

}  // namespace orv
