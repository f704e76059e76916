#pragma once
// Files on a POSIX disk: whole-file reads with a cap, crash-safe replacement
// (temporary file, fsync, rename, fsync of the folder), set-aside renames.

#include "engine/io/FileSystem.h"

namespace engine {

/// The desktop's FileSystem, on POSIX calls.
class PosixFileSystem final : public FileSystem {
 public:
  /// Reads the whole file, refusing one longer than maxBytes.
  FileReadResult ReadFile(const std::string& path, std::size_t maxBytes) override;
  /// Writes `<path>.tmp`, fsyncs it, renames it over `path` and fsyncs the folder.
  FileResult WriteFileAtomic(const std::string& path, std::span<const std::uint8_t> bytes) override;
  /// True when something exists at the path.
  bool Exists(const std::string& path) override;
  /// Renames to `<path>.bad-YYYYMMDD-HHMMSS` (UTC, with -N added if that name is taken).
  FileResult MoveAside(const std::string& path, std::string& keptAs) override;
  /// mkdir -p, new folders private to the user (0700).
  FileResult CreateFolders(const std::string& path) override;
};

}  // namespace engine
