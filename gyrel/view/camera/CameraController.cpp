/*
 * Moves the camera one damped step per late frame towards a stored target point, and in follow
 * mode also eases the field of view. MoveToPosition and Reset move nothing themselves: they change
 * the mode and settings that the next LateUpdate reads. Both modes share the target point and the
 * carried velocity, so a switch bends the running glide instead of restarting it.
 */
#include "gyrel/view/camera/CameraController.h"

#include <spdlog/spdlog.h>

#include "engine/core/Object.h"
#include "engine/core/QuoteText.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "gyrel/view/PhaseOrder.h"
#include "gyrel/view/ball/BallController.h"

namespace gyrel {

int CameraController::Order() const { return order::kCamera; }

void CameraController::VisitFields(engine::FieldVisitor& v) {
  v.Ref("_ball", _ball, engine::kRequired);
  v.Field("_maxDistance", _maxDistance);
  v.Field("_toleranceBeforeMovement", _toleranceBeforeMovement);
  v.Field("smoothTime", smoothTime);
  v.Field("targetFOV", targetFOV);
}


void CameraController::Awake() {
  engine::View::Awake();
  cameraComponent = gameObject().GetComponent<engine::Camera>();
  if (!cameraComponent) {
    spdlog::warn("CameraController on {}: no Camera on the same object, the field of view stays put",
                 engine::QuoteForMessage(gameObject().name()));
  }
}

void CameraController::LateUpdate() {
  const float dt = scene().time().deltaTime();
  engine::Transform& self = transform();

  if (movingManually) {
    self.SetPosition(
        engine::math::SmoothDamp(self.position(), targetPosition, velocity, smoothTime, dt));
    return;
  }

  // Retarget only once the ball has dropped well below: a bounce, which
  // brings the ball closer, never lifts the camera.
  if (_ball) {
    const float ballY = _ball->transform().position().y;
    // With a distance of 5 and a tolerance of 1, a camera at 16.5 over a ball at 10 is 6.5 above
    // it, so the target drops to 15; at 15.9 the old target stays.
    if (self.position().y - ballY > _maxDistance + _toleranceBeforeMovement) {
      targetPosition.y = ballY + _maxDistance;
    }
  }
  self.SetPosition(
      engine::math::SmoothDamp(self.position(), targetPosition, velocity, smoothTime, dt));

  if (cameraComponent) {
    // Closes a share of the remaining gap: at 60 frames a second about 0.07 of it per frame.
    cameraComponent->SetFieldOfView(
        engine::math::Lerp(cameraComponent->fieldOfView(), targetFOV, dt * kFieldOfViewRate));
  }
}

void CameraController::MoveToPosition(const engine::Vector3& position, float newSmoothTime) {
  targetPosition = position;
  smoothTime = newSmoothTime;
  movingManually = true;
}

// Replaces the authored smoothing time and field of view too, along with a target set during
// manual mode.
void CameraController::Reset() {
  movingManually = false;
  smoothTime = kFollowSmoothTime;
  targetFOV = kDefaultFieldOfView;
}

void CameraController::SetTargetFOV(float fov) { targetFOV = fov; }

}  // namespace gyrel
