#include "engine/render/Animator.h"

#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace engine {

void Animator::VisitFields(FieldVisitor& v) {
  v.TransformRef("target", target);
  v.Field("squash", squash);
  v.Field("squashTime", squashTime);
  v.Field("stretch", stretch);
  v.Field("stretchBlend", stretchBlend);
  v.Field("beat", beat);
  v.Field("beatRate", beatRate);
}

void Animator::Awake() {
  if (target) _restScale = _written = target->localScale();
}

void Animator::Update() {
  const float dt = scene().time().deltaTime();
  // A trigger fired since the last frame starts the squash over.
  const int hits = TriggerCount(kHit);
  if (hits != _seenHits) {
    _seenHits = hits;
    _hitAge = 0;
  } else if (_hitAge >= 0) {
    _hitAge += dt;
    if (_hitAge >= squashTime) _hitAge = -1;
  }
  const float towards = GetBool(kFast) ? 1.0f : 0.0f;
  const float step = stretchBlend > 0 ? dt / stretchBlend : 1.0f;
  _fast = _fast < towards ? std::min(towards, _fast + step) : std::max(towards, _fast - step);
  if (GetBool(kLevelEnd)) {
    _endTime = _endTime < 0 ? 0 : _endTime + dt;
  } else {
    _endTime = -1;
  }

  if (!target) return;
  const Vector3 pose = Pose();
  const Vector3 scale = _restScale * pose;
  if (scale != _written) {
    _written = scale;
    target->SetLocalScale(scale);
  }
}

Vector3 Animator::Pose() const {
  Vector3 f{1, 1, 1};
  if (_hitAge >= 0 && squashTime > 0) {
    // Flat at once on the hit, then a spring back past the rest and home:
    // the volume roughly kept, so the ball widens as it flattens.
    const float t = _hitAge / squashTime;
    const float k = squash * std::cos(t * math::kPi * 0.5f) * (1 - t) -
                    0.25f * squash * std::sin(t * math::kPi) * t;
    f *= Vector3{1 + 0.5f * k, 1 - k, 1 + 0.5f * k};
  }
  if (_fast > 0) {
    const float s = stretch * _fast;
    f *= Vector3{1 - 0.5f * s, 1 + s, 1 - 0.5f * s};
  }
  if (_endTime >= 0) {
    const float b = beat * 0.5f * (1 - std::cos(_endTime * beatRate * 2 * math::kPi));
    f *= 1 + b;
  }
  return f;
}

}  // namespace engine
