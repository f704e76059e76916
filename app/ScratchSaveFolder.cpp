/*
 * Gives a run with a save-changing developer option a private copy of the save to write to. Make
 * creates a uniquely named folder and copies the save in, and the run then saves under path(). The
 * returned object owns the folder, so it must outlive the run's last save.
 */
#include "app/ScratchSaveFolder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <spdlog/spdlog.h>

#include "gyrel/view/game/ProgressFormat.h"
#include "gyrel/view/game/ProgressStore.h"

namespace gyrel::app {

namespace fs = std::filesystem;

const char* SaveChangingDeveloperOption(const Options& options) {
  // With both options given, --start-level is the one named.
  if (options.startLevel) return "--start-level";
  if (options.testMode) return "--test-mode";
  return nullptr;
}

std::unique_ptr<ScratchSaveFolder> ScratchSaveFolder::Make(engine::FileSystem& files,
                                                           const std::string& playerFolder,
                                                           std::string* error) {
  std::error_code ec;
  const fs::path temp = fs::temp_directory_path(ec);
  std::string pattern = ((ec ? fs::path("/tmp") : temp) / "gyrel-developer-XXXXXX").string();
  // mkdtemp replaces the six X in place, so from here on pattern holds the real folder's name.
  if (!mkdtemp(pattern.data())) {
    *error = "cannot make a throwaway save folder from " + pattern + ": " + std::strerror(errno);
    return nullptr;
  }
  // The folder has an owner before the copy starts, so a failed copy removes it again on the early
  // return.
  std::unique_ptr<ScratchSaveFolder> scratch(new ScratchSaveFolder(pattern));

  // The run starts from the player's progress (skins, settings, theme); a
  // save that cannot be read is left where it is and the run starts fresh.
  const std::string name = std::string("/") + ProgressStore::kFileName;
  const engine::FileReadResult save = files.ReadFile(playerFolder + name, kMaxProgressFileBytes);
  if (save.result.Ok()) {
    const engine::FileResult copied = files.WriteFileAtomic(scratch->path() + name, save.bytes);
    if (!copied.Ok()) {
      *error = "cannot copy your save to the throwaway folder: " + copied.message;
      return nullptr;
    }
  }
  return scratch;
}

ScratchSaveFolder::~ScratchSaveFolder() {
  std::error_code ec;
  // The error_code form reports a failed removal instead of throwing out of the destructor.
  fs::remove_all(_path, ec);
  if (ec) spdlog::warn("[app] the throwaway save folder {} was not removed: {}", _path, ec.message());
}

}  // namespace gyrel::app
