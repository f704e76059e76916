#include "engine/io/PosixFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace engine {

namespace {

// The browser build's files live in memory; the page copies its save folder
// into the browser's storage (IndexedDB) whenever a file there was replaced
// or moved, so a reload or a closed tab keeps it. Elsewhere the disk keeps it.
void Persist([[maybe_unused]] const std::string& path) {
#ifdef __EMSCRIPTEN__
  EM_ASM({ if (Module.persistFiles) Module.persistFiles(UTF8ToString($0)); }, path.c_str());
#endif
}

// "<what> "<path>": <system's reason>", the shape of every failure message here.
FileResult Failure(FileStatus status, const std::string& what, const std::string& path, int error) {
  FileResult result{status, what + " " + QuotePath(path), what};
  if (error != 0) {
    result.reason = std::strerror(error);
    result.message += ": " + result.reason;
  }
  return result;
}

// What stands at a path, in the player's words.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe (FIFO)";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "something unknown";
}

// ""<path>" is a folder, not a regular file".
FileResult WrongKind(const std::string& path, mode_t mode) {
  const std::string reason = std::string(KindOf(mode)) + ", not a regular file";
  return {FileStatus::WrongKind, QuotePath(path) + " is " + reason, reason};
}

FileResult TooLarge(const std::string& path, std::size_t maxBytes) {
  const std::string reason = "larger than " + std::to_string(maxBytes) + " bytes";
  return {FileStatus::TooLarge, "file " + QuotePath(path) + " is " + reason, reason};
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Closes on every path out, so an early return cannot leak a descriptor.
class Descriptor {
 public:
  explicit Descriptor(int fd) : _fd(fd) {}
  ~Descriptor() {
    if (_fd >= 0) ::close(_fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return _fd; }
  // Closes now and reports the error close() gave, which for a written file can be the first sign of a full disk.
  int Close() {
    const int rc = ::close(_fd);
    _fd = -1;
    return rc == 0 ? 0 : errno;
  }

 private:
  int _fd;
};

int WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

int FsyncRetrying(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// Follows the links at `path` to the file they lead to, which may not exist yet: a save linked into
// another folder (a synced one, say) is replaced there, and the link stays a link.
FileResult FollowLinks(const std::string& path, std::string& target) {
  target = path;
  for (int depth = 0; depth <= PosixFileSystem::kMaxLinkDepth; ++depth) {
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0) {
      const int error = errno;
      if (error == ENOENT) return {};  // a new file, or the missing end of a link: created there
      return Failure(FileStatus::Failed, "cannot inspect", target, error);
    }
    if (S_ISREG(info.st_mode)) return {};
    if (!S_ISLNK(info.st_mode)) return WrongKind(target, info.st_mode);
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t n = ::readlink(target.c_str(), buffer.data(), buffer.size());
    if (n < 0) return Failure(FileStatus::Failed, "cannot read the link", target, errno);
    if (static_cast<std::size_t>(n) >= buffer.size() || n == 0) {
      return Failure(FileStatus::Failed, "cannot follow the link", target, ENAMETOOLONG);
    }
    std::string next(buffer.data(), static_cast<std::size_t>(n));
    target = next.front() == '/' ? next : FolderOf(target) + "/" + next;
  }
  return Failure(FileStatus::Failed, "too many links to follow from", path, ELOOP);
}

}  // namespace

FileReadResult PosixFileSystem::ReadFile(const std::string& path, std::size_t maxBytes) {
  FileReadResult out;
  // Looked at before it is opened: opening a device can do things, and a named pipe with no writer
  // would wait for ever.
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    out.result = WrongKind(path, info.st_mode);
    return out;
  }
  // Non-blocking, so that a pipe swapped in after that look still cannot hold the open.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.Get() < 0) {
    const int error = errno;
    out.result = Failure(error == ENOENT ? FileStatus::NotFound : FileStatus::Failed, "cannot open", path, error);
    return out;
  }
  if (::fstat(fd.Get(), &info) != 0) {
    out.result = Failure(FileStatus::Failed, "cannot inspect", path, errno);
    return out;
  }
  if (!S_ISREG(info.st_mode)) {
    out.result = WrongKind(path, info.st_mode);
    return out;
  }
  if (const int flags = ::fcntl(fd.Get(), F_GETFL); flags < 0 || ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    out.result = Failure(FileStatus::Failed, "cannot read", path, errno);
    return out;
  }
  if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
    out.result = TooLarge(path, maxBytes);
    return out;
  }
  // The size is only a hint (the file may grow while we read), so the cap is enforced on what is read.
  out.bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
  std::size_t total = 0;
  for (;;) {
    if (total == out.bytes.size()) {
      if (total > maxBytes) break;
      out.bytes.resize(std::min(total * 2 + 64, maxBytes + 1));
    }
    const ssize_t n = ::read(fd.Get(), out.bytes.data() + total, out.bytes.size() - total);
    if (n < 0) {
      const int error = errno;
      if (error == EINTR) continue;
      out.result = Failure(FileStatus::Failed, "cannot read", path, error);
      out.bytes.clear();
      return out;
    }
    if (n == 0) break;
    total += static_cast<std::size_t>(n);
  }
  if (total > maxBytes) {
    out.result = TooLarge(path, maxBytes);
    out.bytes.clear();
    return out;
  }
  out.bytes.resize(total);
  return out;
}

FileResult PosixFileSystem::WriteFileAtomic(const std::string& path, std::span<const std::uint8_t> bytes) {
  std::string target;
  if (FileResult followed = FollowLinks(path, target); !followed.Ok()) return followed;
  const std::string folder = FolderOf(target);
  // A fresh name each time, created exclusively: O_EXCL never follows a link, so nothing planted in the
  // folder can turn this write onto another file, and two games saving at once never share a temporary.
  std::string temp = target + ".tmp-XXXXXX";
  {
    Descriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.Get() < 0) {
      const int error = errno;
      return Failure(FileStatus::Failed, "cannot create a temporary file for", target, error);
    }
    int error = WriteAll(fd.Get(), bytes.data(), bytes.size());
    const char* step = "cannot write";
    if (error == 0) {
      error = FsyncRetrying(fd.Get());
      step = "cannot flush to disk";
    }
    if (error == 0) {
      error = fd.Close();
      step = "cannot close";
    }
    if (error != 0) {
      ::unlink(temp.c_str());
      return Failure(FileStatus::Failed, step, temp, error);
    }
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    return Failure(FileStatus::Failed, "cannot replace", target, error);
  }
  SweepStaleTemporaries(target);
  // The rename is durable only once the folder's entry is on disk too.
  Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Get() < 0) {
    const int openError = errno;
    return Failure(FileStatus::Failed, "file replaced but cannot open its folder", folder, openError);
  }
  const int error = FsyncRetrying(dir.Get());
  // Some file systems cannot sync a folder at all; the file itself is already whole.
  if (error != 0 && error != EINVAL && error != ENOTSUP) {
    return Failure(FileStatus::Failed, "file replaced but cannot flush its folder", folder, error);
  }
  Persist(path);
  return {};
}

void PosixFileSystem::SweepStaleTemporaries(const std::string& target) {
  {
    std::lock_guard<std::mutex> lock(_sweptMutex);
    if (!_swept.insert(target).second) return;
  }
  const std::string name = NameOf(target);
  const std::string prefix = name + ".tmp-";
  const std::size_t uniqueLength = prefix.size() + 6;  // the six characters mkostemp puts in
  Descriptor dirFd(::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dirFd.Get() < 0) return;
  const int listFd = ::fcntl(dirFd.Get(), F_DUPFD_CLOEXEC, 0);
  DIR* dir = listFd < 0 ? nullptr : ::fdopendir(listFd);
  if (dir == nullptr) {
    if (listFd >= 0) ::close(listFd);
    return;
  }
  const std::time_t staleBefore = std::time(nullptr) - kStaleTemporarySeconds;
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string candidate = entry->d_name;
    // The fixed name older builds used counts too.
    const bool ours = (candidate.size() == uniqueLength && candidate.starts_with(prefix)) || candidate == name + ".tmp";
    if (!ours) continue;
    struct stat info {};
    if (::fstatat(dirFd.Get(), candidate.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    // Only our own plain files: a link or anything else at such a name is left where it is.
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || info.st_mtime >= staleBefore) continue;
    stale.push_back(candidate);
  }
  ::closedir(dir);
  for (const std::string& leftover : stale) ::unlinkat(dirFd.Get(), leftover.c_str(), 0);
}

FileResult PosixFileSystem::CheckFileKind(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    const int error = errno;
    if (error == ENOENT) return {};  // nothing there yet: the first save makes it
    return Failure(FileStatus::Failed, "cannot inspect", path, error);
  }
  if (!S_ISREG(info.st_mode)) return WrongKind(path, info.st_mode);
  return {};
}

bool PosixFileSystem::Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

FileResult PosixFileSystem::MoveAside(const std::string& path, std::string& keptAs) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
  const std::string base = path + ".bad-" + stamp;
  // Two bad files in the same second must not overwrite each other.
  for (int n = 0; n < 1000; ++n) {
    const std::string candidate = n == 0 ? base : base + "-" + std::to_string(n);
    if (Exists(candidate)) continue;
    if (::rename(path.c_str(), candidate.c_str()) != 0) {
      const int error = errno;
      return Failure(error == ENOENT ? FileStatus::NotFound : FileStatus::Failed, "cannot move aside", path, error);
    }
    keptAs = candidate;
    Persist(candidate);
    return {};
  }
  return Failure(FileStatus::Failed, "no free name to move aside", path, 0);
}

FileResult PosixFileSystem::CreateFolders(const std::string& path) {
  if (path.empty()) return {FileStatus::Failed, "cannot create a folder with an empty path", "no folder given"};
  std::size_t pos = 0;
  while (pos != std::string::npos) {
    pos = path.find('/', pos + 1);
    const std::string part = path.substr(0, pos);
    if (part.empty() || part == "/") continue;
    if (::mkdir(part.c_str(), 0700) == 0) continue;
    const int error = errno;
    struct stat info {};
    if (error == EEXIST && ::stat(part.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
    if (error == EEXIST) return Failure(FileStatus::Failed, "not a folder:", part, 0);
    return Failure(FileStatus::Failed, "cannot create folder", part, error);
  }
  return {};
}

}  // namespace engine
