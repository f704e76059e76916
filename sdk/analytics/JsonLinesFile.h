#pragma once
// Appends one JSON object a line to a file in the save folder: the events a
// service reports, kept on the player's machine.

#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace sdk {

class JsonLinesFile {
 public:
  /// `path` empty: nothing is kept (no save folder).
  explicit JsonLinesFile(std::string path) : _path(std::move(path)) {}
  /// Appends `line`; false (and a note in the debug log) when it cannot.
  bool Append(const nlohmann::json& line);
  const std::string& path() const { return _path; }

 private:
  std::string _path;
  std::mutex _mutex;
  bool _warned = false;
};

/// Whether `path` (its links followed) is a plain file or nothing at all: a
/// named pipe or a device in the save folder would hold the game at its open
/// until someone wrote to it or read from it, and a folder cannot be read.
bool PlainFileOrNone(const std::string& path);

/// Seconds since 1970, with milliseconds, for an event's time stamp.
double NowSeconds();

}  // namespace sdk
