#pragma once
// Swings an obstacle block back and forth about its parent's up axis through
// `angleToScan` degrees, from a random yaw and in a random direction drawn
// each time the block becomes active. The swept angle survives deactivation.

#include "engine/core/Math.h"
#include "gyrel/view/gyrel/component/Obstacle.h"

namespace gyrel {

/// A swinging obstacle with a random start.
class BoomerangRotatingComponent : public engine::ComponentT<BoomerangRotatingComponent, Obstacle> {
 public:
  static constexpr const char* kTypeName = "BoomerangRotatingComponent";

  /// Turning speed in degrees per second.
  float _speed = 30;
  /// +1 or −1; drawn anew at every activation.
  int _direction = 1;
  /// The angle of one swing, in degrees.
  float angleToScan = 180;
  /// A starting orientation that no step sets or reads.
  engine::Vector3 _startEuler{0};
  /// Angle swept since the last reversal.
  float scannedAngle = 0;

  uint32_t Phases() const override { return engine::kPhaseUpdate; }
  void VisitFields(engine::FieldVisitor& v) override;

  void OnEnable() override;
  void Update() override;

  /// Reverses the swing and starts counting its angle afresh.
  void ChangeDirection();

 protected:
  void Step(float seconds) override;
};

}  // namespace gyrel
