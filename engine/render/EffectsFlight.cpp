/*
 * Computes a piece's pose from its captured start and the total flight time, so frame steps add up
 * no error in the path; enabling rewinds it.
 */
#include "engine/render/EffectsFlight.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace engine {

void EffectsFlight::VisitFields(FieldVisitor& v) {
  v.Field("velocity", velocity);
  v.Field("gravity", gravity);
  v.Field("spinAxis", spinAxis);
  v.Field("spin", spin);
  v.Field("lifetime", lifetime);
}

void EffectsFlight::Awake() {
  // The authored pose is where every flight starts, relative to the effect.
  Transform& t = transform();
  _startPosition = t.localPosition();
  _startRotation = t.localRotation();
  _startScale = t.localScale();
  _captured = true;
}

void EffectsFlight::OnEnable() {
  _time = 0;
  // Before Awake the start fields hold only defaults, and writing them would lose the authored
  // pose.
  if (!_captured) return;
  Transform& t = transform();
  t.SetLocalPosition(_startPosition);
  t.SetLocalRotation(_startRotation);
  t.SetLocalScale(_startScale);
}

void EffectsFlight::Update() {
  const float dt = scene().time().deltaTime();
  if (dt <= 0 || _time >= lifetime) return;
  // Clamping makes the last step land exactly on lifetime, so the scale reaches zero before the
  // check above stops further updates.
  _time = std::min(_time + dt, lifetime);
  Transform& t = transform();
  const Vector3 fall{0, -0.5f * gravity * _time * _time, 0};
  t.SetLocalPosition(_startPosition + velocity * _time + fall);
  t.SetLocalRotation(math::AngleAxis(spin * _time, spinAxis) * _startRotation);
  const float shrinkFrom = lifetime * (2.0f / 3.0f);
  // With lifetime 3 shrinking starts at 2, so at 2.5 the factor is 0.5.
  const float left = _time <= shrinkFrom ? 1.0f : 1.0f - (_time - shrinkFrom) / (lifetime - shrinkFrom);
  t.SetLocalScale(_startScale * std::max(left, 0.0f));
}

}  // namespace engine
