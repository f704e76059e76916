#pragma once
// Moves particle emitters on in scaled game time: ages and moves the living
// particles (speed, drag, gravity), retires those at the end of their life,
// and makes new ones from bursts and from the emission rate while the
// emitter plays. It draws its randomness from a generator of its own, seeded
// the same in every run, so drawing effects never touches the game's shared
// random sequence: a run with a window and one without play the same game.
// A step of zero time (the game paused) changes nothing.

#include <cstdint>

#include "engine/core/Random.h"
#include "engine/render/ParticleEmitter.h"

namespace engine {

/// The particle simulation of one renderer.
class ParticleSimulation {
 public:
  /// The seed the simulation's generator starts from.
  static constexpr uint32_t kSeed = 0x67797265u;

  ParticleSimulation() { _random.Seed(kSeed); }

  /// Moves `emitter`'s particles on by `dt` scaled seconds and makes the new
  /// ones due; nothing happens for dt ≤ 0.
  void Step(ParticleEmitter& emitter, float dt);
  /// The colour a particle shows now: its start colour times the emitter's
  /// colour over lifetime at its age.
  static Color ColorOf(const ParticleEmitter& emitter, const Particle& p);
  /// The size a particle shows now (its start size towards `endSize`).
  static float SizeOf(const ParticleEmitter& emitter, const Particle& p);
  /// Where the emitter stands in its simulation space.
  static Vector3 EmitterPosition(const ParticleEmitter& emitter);

 private:
  void Spawn(ParticleEmitter& emitter, const Vector3& at, float age);
  Vector3 DirectionIn(const Vector3& axis, float spreadDegrees);

  Random _random;
};

}  // namespace engine
