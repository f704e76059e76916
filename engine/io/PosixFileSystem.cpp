#include "engine/io/PosixFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace engine {

namespace {

// "<what> '<path>': <system's reason>", the shape of every failure message here.
FileResult Failure(FileStatus status, const std::string& what, const std::string& path, int error) {
  std::string message = what + " '" + path + "'";
  if (error != 0) message += std::string(": ") + std::strerror(error);
  return {status, message};
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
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

}  // namespace

FileReadResult PosixFileSystem::ReadFile(const std::string& path, std::size_t maxBytes) {
  FileReadResult out;
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) {
    const int error = errno;
    out.result = Failure(error == ENOENT ? FileStatus::NotFound : FileStatus::Failed, "cannot open", path, error);
    return out;
  }
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) {
    const int error = errno;
    out.result = Failure(FileStatus::Failed, "cannot inspect", path, error);
    return out;
  }
  if (!S_ISREG(info.st_mode)) {
    out.result = Failure(FileStatus::Failed, "not a regular file:", path, 0);
    return out;
  }
  if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
    out.result = {FileStatus::TooLarge,
                  "file '" + path + "' is larger than " + std::to_string(maxBytes) + " bytes"};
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
    out.result = {FileStatus::TooLarge,
                  "file '" + path + "' is larger than " + std::to_string(maxBytes) + " bytes"};
    out.bytes.clear();
    return out;
  }
  out.bytes.resize(total);
  return out;
}

FileResult PosixFileSystem::WriteFileAtomic(const std::string& path, std::span<const std::uint8_t> bytes) {
  // One fixed temporary name: a crash can leave at most one stale temporary, which the next write replaces.
  const std::string temp = path + ".tmp";
  {
    Descriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (fd.Get() < 0) {
      const int error = errno;
      return Failure(FileStatus::Failed, "cannot create", temp, error);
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
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    return Failure(FileStatus::Failed, "cannot replace", path, error);
  }
  // The rename is durable only once the folder's entry is on disk too.
  const std::string folder = FolderOf(path);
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
    return {};
  }
  return Failure(FileStatus::Failed, "no free name to move aside", path, 0);
}

FileResult PosixFileSystem::CreateFolders(const std::string& path) {
  if (path.empty()) return {FileStatus::Failed, "cannot create a folder with an empty path"};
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
