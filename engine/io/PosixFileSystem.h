#pragma once
// Files on a POSIX disk: whole-file reads with a cap that never wait on a
// named pipe, crash-safe replacement (a private temporary file, fsync,
// rename, fsync of the folder) written through links, set-aside renames.

#include <mutex>
#include <set>
#include <string>

#include "engine/io/FileSystem.h"

namespace engine {

/// The desktop's FileSystem, on POSIX calls.
class PosixFileSystem final : public FileSystem {
 public:
  /// Links followed at most, from a save to the file it leads to.
  static constexpr int kMaxLinkDepth = 16;
  /// A temporary left by a write that did not finish (the game was killed)
  /// is removed once it is this old; a younger one may be another running
  /// game's write in progress.
  static constexpr long kStaleTemporarySeconds = 600;

  /// Reads the whole file, refusing one longer than maxBytes or one that is not a regular file.
  FileReadResult ReadFile(const std::string& path, std::size_t maxBytes) override;
  /// Follows links at `path` to the file they lead to; writes a new, uniquely named temporary file
  /// beside that file (`<name>.tmp-XXXXXX`, created exclusively, 0600), fsyncs it, renames it over the
  /// file and fsyncs that folder.
  FileResult WriteFileAtomic(const std::string& path, std::span<const std::uint8_t> bytes) override;
  /// Ok for a regular file or nothing at the end of the path's links.
  FileResult CheckFileKind(const std::string& path) override;
  /// True when something exists at the path (a link counts, even one that leads nowhere).
  bool Exists(const std::string& path) override;
  /// Renames to `<path>.bad-YYYYMMDD-HHMMSS` (UTC, with -N added if that name is taken).
  FileResult MoveAside(const std::string& path, std::string& keptAs) override;
  /// mkdir -p, new folders private to the user (0700).
  FileResult CreateFolders(const std::string& path) override;

 private:
  // Removes stale temporaries of `target` once per file and process.
  void SweepStaleTemporaries(const std::string& target);

  std::mutex _sweptMutex;
  std::set<std::string> _swept;
};

}  // namespace engine
