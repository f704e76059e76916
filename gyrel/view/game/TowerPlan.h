#pragma once
// The far tiers of a tall tower, still to be made. The top of a tower is
// made at once; a tall tower's lower tiers are made a few a frame, from the
// top down, well ahead of the falling ball, so the change into a tower of
// thousands of tiers holds no frame up. Each waiting tier keeps what a
// one-frame assembly would have given it: its template, its yaw, the random
// draws its pieces take when they are made (taken from the shared sequence
// at assembly, so every later draw lands where it always did) and the turn
// of the tower at assembly (pieces that pick their own start angle pick it in
// the world's frame).

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"

namespace engine {
class Component;
class Object;
}  // namespace engine

namespace gyrel {

/// The tiers of the tower not made yet, in tower order.
struct TowerPlan {
  /// One tier still to be made.
  struct Tier {
    const engine::Object* original;
    uint32_t index;      // place in the tower from the top
    float yaw;           // whole degrees, drawn at assembly
    uint32_t firstDraw;  // its pieces' random draws in `draws`
    uint32_t drawCount;
  };
  std::vector<Tier> tiers;
  std::vector<uint32_t> draws;
  /// The first of `tiers` not made yet.
  size_t next = 0;
  /// The scaled length of every frame in which the pieces made at assembly
  /// have moved, for the pieces made later to catch up.
  std::vector<float> frameSeconds;
  /// A component made at assembly: once it has had its first-frame step,
  /// the pieces made with it move in every frame.
  const engine::Component* madeAtAssembly = nullptr;
  /// The tower root's turn when the tower was assembled.
  engine::Quaternion rootTurn{1, 0, 0, 0};
  /// How many random draws making a copy of each template takes, learned
  /// from the first copy made (kept from tower to tower).
  std::unordered_map<const engine::Object*, uint32_t> drawsOf;

  bool pending() const { return next < tiers.size(); }
  /// Forgets the tiers still to be made (the tower is cleared or done).
  void Drop() {
    tiers.clear();
    draws.clear();
    frameSeconds.clear();
    madeAtAssembly = nullptr;
    next = 0;
  }
};

}  // namespace gyrel
