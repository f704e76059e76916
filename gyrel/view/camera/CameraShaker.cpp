#include "gyrel/view/camera/CameraShaker.h"

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "gyrel/view/PhaseOrder.h"

namespace gyrel {

int CameraShaker::Order() const { return order::kEffects; }

void CameraShaker::VisitFields(engine::FieldVisitor& v) {
  v.Ref("camTransform", camTransform);
  v.Field("shakeDuration", shakeDuration);
  v.Field("shakeIntensity", shakeIntensity);
}

void CameraShaker::Awake() {
  engine::View::Awake();
  // The shaker sits on the camera object: without an authored transform it
  // shakes its own, where the camera's glide pulls each jolt back.
  if (!camTransform) camTransform = &transform();
}

void CameraShaker::Start() {
  engine::View::Start();
  originalPos = camTransform->localPosition();
}

void CameraShaker::Update() {
  if (shakeDuration > 0) {
    engine::Scene& s = scene();
    const engine::Vector3 jolt = s.random().InsideUnitSphere() * (shakeIntensity / kIntensityDivisor);
    camTransform->SetLocalPosition(camTransform->localPosition() + jolt);
    shakeDuration -= s.time().deltaTime();
    // While the game stands still the remaining time would never run down:
    // one jolt, then the shake ends.
    if (s.time().timeScale() <= 0) shakeDuration = 0;
  } else {
    shakeDuration = 0;
  }
}

void CameraShaker::ShakeCamera(float duration, float intensity) {
  shakeDuration = duration;
  shakeIntensity = intensity;
}

}  // namespace gyrel
