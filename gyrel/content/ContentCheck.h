#pragma once
// Checks a content folder against what the game and the engine need of it,
// and reports every fault it finds, each with its file and place, rather than
// stopping at the first as loading does: the references and templates that
// objects name exist, tags are known, the level list and the start group are
// not empty, gradients have two colour keys, there is one skin button per
// skin and at least five themes, the ball has four speed limits, every tier
// leaves the ball an opening to fall through, and the tier spacing keeps a
// revived ball in the open between tiers. Last it loads the folder as the
// game does (waking nothing), so a folder that passes is one the game loads.

#include <string>
#include <vector>

namespace engine {
class FileSystem;
}

namespace gyrel {

/// One fault of a content file.
struct ContentFault {
  std::string file;
  /// Where in the file, as a path of keys and indexes ("/Hard/3/pieces"); empty: the whole file.
  std::string place;
  std::string fault;
  /// "file: place: fault" on one line, as loading reports its faults.
  std::string Line() const;
};

/// Every fault of the content folder `dir`, check by check; empty when the game can use it as it is.
std::vector<ContentFault> CheckContentFolder(const std::string& dir, engine::FileSystem& files);

}  // namespace gyrel
