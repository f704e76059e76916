#pragma once
// Which level is in play, and the templates of its tower.

#include <vector>

#include "gyrel/root/LevelConfig.h"

namespace engine {
class Object;
class Injector;
}  // namespace engine

namespace gyrel {

/// The index of the current level, and its list of tier templates.
class LevelModel {
 public:
  using Templates = std::vector<const engine::Object*>;

  /// Stores `value`, lowered to the last level's index; returns what it stored.
  int SetCurrentLevel(int value);
  /// The current index, first lowered to the last level's index if above it.
  int GetCurrentLevel();
  /// The templates of the current level, top to bottom.
  Templates CreateCurrentLevel();
  /// The first start template (used by a revive).
  const engine::Object* GetStartGyrel();

  int _currentLevel = 0;

 private:
  Templates GetLevel(const LevelData* level);
  const engine::Object* GetGyrelByType(GyrelEnum kind);
};

}  // namespace gyrel
