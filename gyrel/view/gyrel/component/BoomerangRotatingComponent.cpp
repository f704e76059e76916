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

void BoomerangRotatingComponent::Update() {
  // The swept angle grows whatever the direction; the frame that crosses the
  // limit still turns the old way and its excess is dropped.
  scannedAngle += _speed * scene().time().deltaTime();
  TurnAboutParentUp(FrameTurn(_direction, _speed));
  if (scannedAngle >= angleToScan) ChangeDirection();
}

void BoomerangRotatingComponent::ChangeDirection() {
  _direction = Reversed(_direction);
  scannedAngle = 0;
}

}  // namespace gyrel
