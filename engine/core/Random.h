#pragma once
// The one shared random generator, with the engine's conventions.
//
// Work that is put off (a tall tower's far tiers, made a few a frame) can
// keep the sequence as if it had been done at once: the draws it would have
// taken are taken from the sequence at the time (Take) and handed back when
// the work is done (Replay), so every other draw lands where it always did.

#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

/// Uniform random numbers: integer ranges exclude their maximum, float ranges
/// include both ends. Unseeded (different every run) unless seeded.
class Random {
 public:
  Random();
  /// Restarts the sequence from `seed`.
  void Seed(uint32_t seed) { _source.gen.seed(seed); }
  /// An integer in min … max − 1 (min when max ≤ min).
  int Range(int min, int maxExclusive);
  /// A float in min … max, both ends included.
  float Range(float min, float max);
  /// A float in 0 … 1, both ends included.
  float Value();
  /// A random point inside the unit sphere.
  Vector3 InsideUnitSphere();

  /// Raw 32-bit draws taken from the sequence so far (replayed ones not counted).
  uint64_t drawsTaken() const { return _source.taken; }
  /// Takes the next `count` raw draws of the sequence and appends them to `out`.
  void Take(size_t count, std::vector<uint32_t>& out);
  /// Until EndReplay, draws come from `draws` in order instead of the
  /// sequence; draws beyond them come from a spare generator, so the
  /// sequence is never touched.
  void Replay(std::span<const uint32_t> draws);
  /// Ends a Replay; true when exactly the draws handed to it were taken.
  bool EndReplay();

 private:
  // The generator behind every draw, or the draws being replayed.
  struct Source {
    using result_type = std::mt19937::result_type;
    static constexpr result_type min() { return std::mt19937::min(); }
    static constexpr result_type max() { return std::mt19937::max(); }
    result_type operator()();
    std::mt19937 gen;
    uint64_t taken = 0;
    bool replaying = false;
    std::span<const uint32_t> replay;
    size_t beyond = 0;
    std::mt19937 spare;
  };
  Source _source;
};

}  // namespace engine
