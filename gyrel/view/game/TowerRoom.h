#pragma once
// The room a level's tower takes in the scene and the physics world: its
// tiers with their rings, and the debris its pieces break into. The game
// controller counts it when it assembles a tower, so that the scene and the
// world keep that room from then on and a tall tower's later tiers, or
// debris, take nothing from the heap in play.

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace engine {
class Object;
}  // namespace engine

namespace gyrel {

/// Objects, components, static colliders and moving bodies.
struct TowerRoom {
  size_t objects = 0;
  size_t components = 0;
  size_t statics = 0;
  size_t bodies = 0;

  /// The room of each debris template already counted: many pieces of a
  /// level break into the same debris, which is then walked once.
  using DebrisCounts = std::unordered_map<const engine::Object*, TowerRoom>;

  TowerRoom& operator+=(const TowerRoom& more);

  /// Adds one copy of `original` and everything below it; a breakable piece
  /// brings its debris too.
  void AddCopyOf(const engine::Object& original, DebrisCounts& counted);
  /// Adds only the debris of the breakable pieces in `made` and below it (a
  /// tier already in the scene).
  void AddDebrisOf(const engine::Object& made, DebrisCounts& counted);
};

}  // namespace gyrel
