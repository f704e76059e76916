#pragma once
// Turns an obstacle block steadily about its parent's up axis, keeping the
// orientation and the direction set on the tier template.

#include "gyrel/view/gyrel/component/Obstacle.h"

namespace gyrel {

/// A spinning obstacle with an authored start and direction.
class DirectionalRotating : public engine::ComponentT<DirectionalRotating, Obstacle> {
 public:
  static constexpr const char* kTypeName = "DirectionalRotating";

  /// Turning speed in degrees per second.
  float _speed = 30;
  /// Authored direction multiplier (0 keeps the block still).
  int _direction = 1;

  uint32_t Phases() const override { return engine::kPhaseUpdate; }
  void VisitFields(engine::FieldVisitor& v) override;

  void OnEnable() override;
  void Update() override;

 protected:
  void Step(float seconds) override;
};

}  // namespace gyrel
