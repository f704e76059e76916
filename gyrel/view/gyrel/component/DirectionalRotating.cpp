/*
 * Turns each frame's scaled time into a signed angle: `_speed` 30 and `_direction` -1 over 0.5 s
 * give -15 degrees, which the base applies or keeps owing.
 */
#include "gyrel/view/gyrel/component/DirectionalRotating.h"

#include "engine/core/Scene.h"

namespace gyrel {

void DirectionalRotating::VisitFields(engine::FieldVisitor& v) {
  Obstacle::VisitFields(v);
  v.Field("_speed", _speed);
  v.Field("_direction", _direction);
}

void DirectionalRotating::OnEnable() {
  Obstacle::OnEnable();
  ApplyMotionScale();
}

void DirectionalRotating::Update() { Step(scene().time().deltaTime()); }

void DirectionalRotating::Step(float seconds) { TurnAboutParentUp(FrameTurn(_direction, _speed, seconds)); }

}  // namespace gyrel
