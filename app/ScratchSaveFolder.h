#pragma once
// Developer options change what the game saves: --start-level lowers the
// saved level, --test-mode saves a fresh level 1 with the skins locked. A run
// with one of them and no --save-dir plays on a copy of the player's save in
// a throwaway folder, so the player's own file is never written.

#include <memory>
#include <string>

#include "app/Options.h"
#include "engine/io/FileSystem.h"

namespace gyrel::app {

/// The developer option in `options` that would change the save
/// ("--start-level" or "--test-mode"), or nullptr when none is given.
const char* SaveChangingDeveloperOption(const Options& options);

/// A throwaway save folder with a copy of the player's save; it goes, with
/// everything the run saved there, when the object goes.
class ScratchSaveFolder {
 public:
  /// Makes the folder under the system's temporary folder and copies the
  /// save file of `playerFolder` into it, when there is one to read. Nothing,
  /// with `error` set, when the folder or the copy cannot be made.
  static std::unique_ptr<ScratchSaveFolder> Make(engine::FileSystem& files, const std::string& playerFolder,
                                                 std::string* error);
  ~ScratchSaveFolder();
  ScratchSaveFolder(const ScratchSaveFolder&) = delete;
  ScratchSaveFolder& operator=(const ScratchSaveFolder&) = delete;

  /// The folder the run saves in.
  const std::string& path() const { return _path; }

 private:
  explicit ScratchSaveFolder(std::string path) : _path(std::move(path)) {}
  std::string _path;
};

}  // namespace gyrel::app
