#pragma once
// A piece of an effect that flies off when its object is shown (a shard of
// the broken ball): from where it stood it travels at its start velocity,
// falls, spins, and shrinks away at the end of its flight, in scaled game
// time. Showing the object again starts the flight over. It moves only its
// own object and draws on no random numbers, so the game plays the same
// with or without it.

#include "engine/core/Component.h"

namespace engine {

/// One flying piece.
class EffectsFlight : public ComponentT<EffectsFlight> {
 public:
  static constexpr const char* kTypeName = "EffectsFlight";

  // --- Authored -------------------------------------------------------------
  /// Start velocity in the parent's space, units per second.
  Vector3 velocity{0, 2, 0};
  /// Downward acceleration, units per second squared.
  float gravity = 6;
  /// Axis (in the parent's space) and speed in degrees per second of the spin.
  Vector3 spinAxis{1, 0, 0};
  float spin = 360;
  /// Seconds of flight; the last third shrinks the piece to nothing.
  float lifetime = 1;

  // --- Life cycle ---------------------------------------------------------------
  uint32_t Phases() const override { return kPhaseUpdate; }
  void VisitFields(FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void Update() override;

  /// Scaled seconds since the flight began.
  float flightTime() const { return _time; }

 private:
  Vector3 _startPosition{0};
  Quaternion _startRotation{1, 0, 0, 0};
  Vector3 _startScale{1};
  bool _captured = false;
  float _time = 0;
};

}  // namespace engine
