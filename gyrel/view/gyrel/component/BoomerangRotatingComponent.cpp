#include "gyrel/view/gyrel/component/BoomerangRotatingComponent.h"

#include "engine/core/Object.h"
#include "engine/core/Scene.h"

namespace gyrel {

void BoomerangRotatingComponent::VisitFields(engine::FieldVisitor& v) {
  Obstacle::VisitFields(v);
  v.Field("_speed", _speed);
  v.Field("angleToScan", angleToScan);
}

void BoomerangRotatingComponent::OnEnable() {
  Obstacle::OnEnable();
  ApplyMotionScale();
  _direction = PickRandomStart();
}

void BoomerangRotatingComponent::Update() { Step(scene().time().deltaTime()); }

void BoomerangRotatingComponent::Step(float seconds) {
  // The swept angle grows whatever the direction; the frame that crosses the
  // limit still turns the old way and its excess is dropped.
  scannedAngle += _speed * seconds;
  TurnAboutParentUp(FrameTurn(_direction, _speed, seconds));
  if (scannedAngle >= angleToScan) ChangeDirection();
}

void BoomerangRotatingComponent::ChangeDirection() {
  _direction = Reversed(_direction);
  scannedAngle = 0;
}

}  // namespace gyrel
