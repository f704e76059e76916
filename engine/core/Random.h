#pragma once
// The one shared random generator, with the engine's conventions.

#include <cstdint>
#include <optional>
#include <random>

#include "engine/core/Math.h"

namespace engine {

/// Uniform random numbers: integer ranges exclude their maximum, float ranges
/// include both ends. Unseeded (different every run) unless seeded.
class Random {
 public:
  Random();
  /// Restarts the sequence from `seed`.
  void Seed(uint32_t seed) { _gen.seed(seed); }
  /// An integer in min … max − 1 (min when max ≤ min).
  int Range(int min, int maxExclusive);
  /// A float in min … max, both ends included.
  float Range(float min, float max);
  /// A float in 0 … 1, both ends included.
  float Value();
  /// A random point inside the unit sphere.
  Vector3 InsideUnitSphere();

 private:
  std::mt19937 _gen;
};

}  // namespace engine
