#pragma once
// The level list: for each level, the kinds of its tiers from top to bottom.

#include <string>
#include <vector>

#include "gyrel/model/level/GyrelEnum.h"

namespace gyrel {

/// One level of the list.
struct LevelData {
  /// Authored name; read by no code.
  std::string levelName;
  /// The tower's tiers, top to bottom.
  std::vector<GyrelEnum> GyrelPath;
};

/// The authored level list; entry i is level number i + 1.
struct LevelConfig {
  std::vector<LevelData> Levels;
};

}  // namespace gyrel
