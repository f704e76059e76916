#pragma once
// Keeps the player's progress in <save folder>/gyrelProgress.fern and never
// loses what was saved: a save replaces the file whole or not at all, and a
// file that cannot be read as a GyrelProgress is kept aside, never overwritten.

#include <optional>
#include <string>

#include "engine/io/FileSystem.h"
#include "gyrel/view/game/GyrelProgress.h"

namespace gyrel {

/// Reads and writes the one save file.
class ProgressStore {
 public:
  /// The save file's name inside the save folder.
  static constexpr const char* kFileName = "gyrelProgress.fern";

  /// A store for the file in `saveFolder`, reached through `files` (which must outlive the store).
  ProgressStore(engine::FileSystem& files, const std::string& saveFolder);

  /// The save file's path.
  const std::string& Path() const { return _path; }

  /// Replaces the file with `progress`. On failure logs an error, keeps the previous file and returns false.
  bool Save(const GyrelProgress& progress);

  /// The saved record, or nothing when there is none to use (the first-run case). A file that exists but
  /// cannot be read as a GyrelProgress is renamed aside (see KeptAsidePath) with a warning, and also gives nothing.
  std::optional<GyrelProgress> Load();

  /// Where the last Load put an unreadable file; empty if it did not.
  const std::string& KeptAsidePath() const { return _keptAside; }

 private:
  engine::FileSystem& _files;
  std::string _path;
  std::string _keptAside;
  // Set when an unreadable file could not be moved aside: saves are refused
  // so that nothing overwrites it.
  bool _guardingUnreadable = false;
};

}  // namespace gyrel
