#pragma once
// The one door to files: content, saves and logs go through it, so a later
// build can keep them somewhere other than a POSIX disk (a browser's storage).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/QuoteText.h"
namespace engine {

/// Paths in messages are shown whole up to this many bytes: any real path, and a hostile one in a line or two.
inline constexpr std::size_t kQuotedPathBytes = 240;

/// A path as messages show it: quoted, with anything that could end the line or drive the terminal escaped.
inline std::string QuotePath(std::string_view path) { return QuoteForMessage(path, kQuotedPathBytes); }

/// How a file operation ended.
enum class FileStatus {
  Ok,        ///< done
  NotFound,  ///< nothing at that path
  TooLarge,  ///< the file is larger than the caller's byte cap
  WrongKind, ///< something other than a regular file stands there (a folder, a named pipe, a device)
  Failed,    ///< any other failure; the message says what and where
};

/// The outcome of a file operation: a status and, unless Ok, a message naming the path and the fault.
struct FileResult {
  FileStatus status = FileStatus::Ok;  ///< how it ended
  std::string message;                 ///< empty when Ok
  std::string reason;                  ///< the fault alone, without the path ("Permission denied"), for short notices

  /// True when the operation succeeded.
  bool Ok() const { return status == FileStatus::Ok; }
};

/// The outcome of reading a whole file: the result and, when Ok, its bytes.
struct FileReadResult {
  FileResult result;                ///< how the read ended
  std::vector<std::uint8_t> bytes;  ///< the file's content when the read succeeded
};

/// File access used by the engine and the game. Paths are plain strings in the host's form.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  /// Reads the whole file, refusing (TooLarge) one longer than maxBytes without reading it all, and
  /// refusing (WrongKind) anything but a regular file without waiting on it (a named pipe with no writer).
  virtual FileReadResult ReadFile(const std::string& path, std::size_t maxBytes) = 0;
  /// Replaces the file with `bytes` so that a crash at any moment leaves the old or the new file whole.
  /// A link at `path` is written through: the file it leads to is replaced and the link stays.
  virtual FileResult WriteFileAtomic(const std::string& path, std::span<const std::uint8_t> bytes) = 0;
  /// Ok when the path leads (through any links) to a regular file or to nothing yet; WrongKind, naming what
  /// stands there, otherwise.
  virtual FileResult CheckFileKind(const std::string& path) = 0;
  /// True when something (a file or a folder) exists at the path.
  virtual bool Exists(const std::string& path) = 0;
  /// Renames the file to a new, timestamped name beside it; `keptAs` receives that name.
  virtual FileResult MoveAside(const std::string& path, std::string& keptAs) = 0;
  /// Creates the folder and any missing parents; an existing folder is fine.
  virtual FileResult CreateFolders(const std::string& path) = 0;
};

}  // namespace engine
