/*
 * Draws a fresh yaw and direction on each activation, then turns every frame's scaled time into
 * degrees that the base applies or keeps owing.
 */
#include "gyrel/view/gyrel/component/RotatingComponent.h"

#include "engine/core/Scene.h"

namespace gyrel {

void RotatingComponent::VisitFields(engine::FieldVisitor& v) {
  Obstacle::VisitFields(v);
  v.Field("_speed", _speed);
}

void RotatingComponent::OnEnable() {
  Obstacle::OnEnable();
  ApplyMotionScale();
  _direction = PickRandomStart();
}

void RotatingComponent::Update() { Step(scene().time().deltaTime()); }

void RotatingComponent::Step(float seconds) { TurnAboutParentUp(FrameTurn(_direction, _speed, seconds)); }

}  // namespace gyrel
