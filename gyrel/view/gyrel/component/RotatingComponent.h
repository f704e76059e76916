#pragma once
// Turns an obstacle block steadily about its parent's up axis, from a random
// yaw and in a random direction drawn each time the block becomes active.

#include "gyrel/view/gyrel/component/Obstacle.h"

namespace gyrel {

/// A spinning obstacle with a random start.
class RotatingComponent : public engine::ComponentT<RotatingComponent, Obstacle> {
 public:
  static constexpr const char* kTypeName = "RotatingComponent";

  /// Turning speed in degrees per second.
  float _speed = 30;
  /// +1 or −1; drawn anew at every activation.
  int _direction = 1;

  uint32_t Phases() const override { return engine::kPhaseUpdate; }
  void VisitFields(engine::FieldVisitor& v) override;

  void OnEnable() override;
  void Update() override;

 protected:
  void Step(float seconds) override;
};

}  // namespace gyrel
