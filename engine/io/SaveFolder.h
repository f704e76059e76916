#pragma once
// Where the player's saves live: the folder given on the command line, else
// the user's data folder by the XDG rules ($XDG_DATA_HOME, else ~/.local/share),
// with the application's own folder inside it.

#include <string>

#include "engine/io/FileSystem.h"

namespace engine {

/// What the save folder is chosen from; empty strings mean "not given".
struct SaveFolderInputs {
  std::string overrideDir;  ///< the command line's folder, used as is
  std::string xdgDataHome;  ///< $XDG_DATA_HOME (ignored unless absolute, as the XDG rules say)
  std::string home;         ///< the user's home folder
  std::string xdgCacheHome; ///< $XDG_CACHE_HOME (ignored unless absolute)
};

/// The inputs read from this process: `overrideDir`, $XDG_DATA_HOME and $HOME (or the password database).
SaveFolderInputs SaveFolderInputsFromEnvironment(const std::string& overrideDir);

/// The save folder for `appName`, or an empty string when no home can be found.
std::string SaveFolderPath(const SaveFolderInputs& inputs, const std::string& appName);

/// The folder for `appName`'s caches (things it can make again, such as
/// compiled shaders): $XDG_CACHE_HOME, else ~/.cache, with the application's
/// folder inside; empty when no home can be found. Not created here.
std::string CacheFolderPath(const SaveFolderInputs& inputs, const std::string& appName);

/// The chosen save folder, or the reason there is none.
struct SaveFolder {
  std::string path;    ///< the folder, existing when `result` is Ok
  FileResult result;   ///< how resolving and creating it ended
};

/// Chooses the save folder for `appName` and creates it when missing.
SaveFolder ResolveSaveFolder(FileSystem& files, const SaveFolderInputs& inputs, const std::string& appName);

}  // namespace engine
