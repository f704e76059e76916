/*
 * Chooses the folders for saves and caches in two stages: the environment is gathered into one
 * struct, then the path functions decide from that struct and the application name alone. An empty
 * path means no folder could be found. ResolveSaveFolder joins the stages and is the one function
 * here that creates anything, through the FileSystem it is given.
 */
#include "engine/io/SaveFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace engine {

SaveFolderInputs SaveFolderInputsFromEnvironment(const std::string& overrideDir) {
  SaveFolderInputs inputs;
  inputs.overrideDir = overrideDir;
  // getenv gives null for an unset variable, which a std::string must not be assigned; the field
  // then stays empty.
  if (const char* xdg = std::getenv("XDG_DATA_HOME")) inputs.xdgDataHome = xdg;
  if (const char* xdg = std::getenv("XDG_CACHE_HOME")) inputs.xdgCacheHome = xdg;
  // An empty HOME counts as unset, so the password database is asked instead.
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
    inputs.home = home;
  } else if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) {
    inputs.home = user->pw_dir;
  }
  return inputs;
}

std::string SaveFolderPath(const SaveFolderInputs& inputs, const std::string& appName) {
  if (!inputs.overrideDir.empty()) return inputs.overrideDir;
  // A relative $XDG_DATA_HOME is invalid by the XDG rules and would depend on the working folder.
  if (!inputs.xdgDataHome.empty() && inputs.xdgDataHome.front() == '/') return inputs.xdgDataHome + "/" + appName;
  if (!inputs.home.empty()) return inputs.home + "/.local/share/" + appName;
  return {};
}

std::string CacheFolderPath(const SaveFolderInputs& inputs, const std::string& appName) {
  // The override plays no part here: a relative "cache" with home "/home/u" and name "game" gives
  // "/home/u/.cache/game".
  if (!inputs.xdgCacheHome.empty() && inputs.xdgCacheHome.front() == '/') return inputs.xdgCacheHome + "/" + appName;
  if (!inputs.home.empty()) return inputs.home + "/.cache/" + appName;
  return {};
}

SaveFolder ResolveSaveFolder(FileSystem& files, const SaveFolderInputs& inputs, const std::string& appName) {
  SaveFolder folder;
  folder.path = SaveFolderPath(inputs, appName);
  if (folder.path.empty()) {
    folder.result = {FileStatus::Failed,
                     "no save folder: give --save-dir, or set XDG_DATA_HOME (absolute) or HOME", "no save folder"};
    return folder;
  }
  folder.result = files.CreateFolders(folder.path);
  return folder;
}

}  // namespace engine
