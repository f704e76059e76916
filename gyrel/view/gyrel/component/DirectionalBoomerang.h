#pragma once
// Swings an obstacle block back and forth about its parent's up axis through
// `angleToScan` degrees, keeping the orientation and the direction set on the
// tier template. The swept angle survives deactivation.

#include "gyrel/view/gyrel/component/Obstacle.h"

namespace gyrel {

/// A swinging obstacle with an authored start and direction.
class DirectionalBoomerang : public engine::ComponentT<DirectionalBoomerang, Obstacle> {
 public:
  static constexpr const char* kTypeName = "DirectionalBoomerang";

  /// Turning speed in degrees per second.
  float _speed = 30;
  /// Authored direction multiplier until the first reversal.
  int _direction = 1;
  /// The angle of one swing, in degrees.
  float angleToScan = 180;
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
