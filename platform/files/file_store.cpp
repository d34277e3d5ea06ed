// The files on disk, in the folders the store is given (by default the
// current one): sequential files opened for their items, screen files read
// at once, and the digests that recordings keep of larger files.

#include "platform/files/file_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/core/errors.h"
#include "platform/files/item_reader.h"

namespace orv {

namespace {

// An existing regular file at `path`, opened without blocking so that a
// named pipe cannot hang the open; -1 for anything else (missing, a
// directory, a pipe, no read permission).
int OpenRegularFile(const std::string& path) {
  if (!FileStore::UsableName(path)) return -1;
  return disk::OpenRegularFile(AT_FDCWD, path);
}

}  // namespace

bool FileStore::UsableName(const std::string& name) {
  return !name.empty() && name.find('\0') == std::string::npos;
}

uint64_t Fnv1a64(std::string_view bytes, uint64_t hash) {
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

FileDigest DigestOf(std::string_view bytes) { return {bytes.size(), Fnv1a64(bytes)}; }

std::string MissingFileNotice(const std::string& name, const std::vector<std::string>& folders) {
  std::string where;
  for (size_t i = 0; i < folders.size(); ++i)
    where += (i == 0 ? "" : i + 1 == folders.size() ? " or " : ", ") + folders[i];
  return name + " was not found in " + where;
}

void FileStore::NotFound(const std::string& name) const {
  if (not_found_ && UsableName(name)) not_found_(NoticeOfMissing(name));
  Fail(kFileNotFound);
}

std::unique_ptr<ItemReader> FileStore::OpenItems(const std::string& name) {
  const int fd = OpenRegularFile(PathToRead(name));
  std::FILE* file = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
  if (!file) {
    if (fd >= 0) ::close(fd);
    NotFound(name);
  }
  return std::make_unique<ItemReader>(file, kFileReadLimit);
}

std::optional<FileDigest> FileStore::DigestOnDisk(const std::string& name) const {
  disk::Descriptor file(OpenRegularFile(PathToRead(name)));
  if (file.get() < 0) return std::nullopt;
  FileDigest digest{0, kFnvOffset};
  char buffer[65536];
  while (digest.size < kFileReadLimit) {
    const size_t wanted = std::min(sizeof buffer, static_cast<size_t>(kFileReadLimit - digest.size));
    ssize_t n = ::read(file.get(), buffer, wanted);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    digest.size += static_cast<uint64_t>(n);
    digest.hash = Fnv1a64(std::string_view(buffer, static_cast<size_t>(n)), digest.hash);
  }
  return digest;
}

std::string FileStore::ReadWhole(const std::string& name, size_t max_bytes) {
  disk::Descriptor file(OpenRegularFile(PathToRead(name)));
  if (file.get() < 0) NotFound(name);
  std::string bytes;
  // Made at its size at once: a string that grows holds up to three times
  // its bytes while it moves them.
  struct stat info;
  if (::fstat(file.get(), &info) == 0 && info.st_size > 0)
    bytes.reserve(std::min(max_bytes, static_cast<size_t>(info.st_size)));
  char buffer[65536];
  while (bytes.size() < max_bytes) {
    ssize_t n = ::read(file.get(), buffer, std::min(sizeof buffer, max_bytes - bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the end, or a read error: the caller sees a short file
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

}  // namespace orv
