#pragma once
// Moves the game camera. In follow mode it stays a fixed height above the
// falling ball, moving only downwards, with a short glide and a field of view
// that eases towards its target; in manual mode it glides to a fixed point
// (above the point of death, or above the end of the tower) and leaves the
// field of view alone. Runs in the late frame, after everything has moved.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/wiring/View.h"

namespace engine {
class Camera;
}  // namespace engine

namespace gyrel {

class BallController;

/// The camera's follow and manual glides.
class CameraController : public engine::ComponentT<CameraController, engine::View> {
 public:
  static constexpr const char* kTypeName = "CameraController";

  /// The smoothing time of the follow glide, in seconds.
  static constexpr float kFollowSmoothTime = 0.075f;
  /// The field of view follow mode returns to after a Reset, in degrees.
  static constexpr float kDefaultFieldOfView = 60;
  /// How fast the field of view eases towards its target (fraction per second).
  static constexpr float kFieldOfViewRate = 4.2f;

  // --- Authored -------------------------------------------------------------
  /// The ball to follow; only its position matters.
  BallController* _ball = nullptr;
  /// Height of the camera above the ball after a follow step retargets.
  float _maxDistance = 0;
  /// Extra drop of the ball beyond `_maxDistance` before the camera retargets.
  float _toleranceBeforeMovement = 0;
  /// Smoothing time of the glide in seconds.
  float smoothTime = 0;
  /// Field of view (degrees) that follow mode eases towards.
  float targetFOV = 0;

  // --- Glide state ----------------------------------------------------------
  /// The glide's carried velocity.
  engine::Vector3 velocity{0};
  /// The point the camera glides to; follow mode changes only its y.
  engine::Vector3 targetPosition{0};
  /// Manual mode when true, follow mode when false.
  bool movingManually = false;
  /// The camera on the same object, found at creation (null without one).
  engine::Camera* cameraComponent = nullptr;

  uint32_t Phases() const override { return engine::kPhaseLateUpdate; }
  int Order() const override;
  void VisitFields(engine::FieldVisitor& v) override;

  void Awake() override;
  void LateUpdate() override;

  /// Manual mode: glide to `position` with smoothing time `newSmoothTime`.
  void MoveToPosition(const engine::Vector3& position, float newSmoothTime);
  /// Back to follow mode with the follow glide and the default field of view;
  /// the target point and the glide velocity stay as they are.
  void Reset();
  /// The field of view follow mode eases towards.
  void SetTargetFOV(float fov);
};

}  // namespace gyrel
