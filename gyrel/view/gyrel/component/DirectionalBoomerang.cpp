#include "gyrel/view/gyrel/component/DirectionalBoomerang.h"

#include "engine/core/Object.h"
#include "engine/core/Scene.h"

namespace gyrel {

void DirectionalBoomerang::VisitFields(engine::FieldVisitor& v) {
  Obstacle::VisitFields(v);
  v.Field("_speed", _speed);
  v.Field("_direction", _direction);
  v.Field("angleToScan", angleToScan);
}

void DirectionalBoomerang::OnEnable() {
  Obstacle::OnEnable();
  ApplyMotionScale();
}

void DirectionalBoomerang::Update() { Step(scene().time().deltaTime()); }

void DirectionalBoomerang::Step(float seconds) {
  // As the random swing: the angle grows whatever the direction, and the
  // crossing frame's excess is dropped.
  scannedAngle += _speed * seconds;
  TurnAboutParentUp(FrameTurn(_direction, _speed, seconds));
  if (scannedAngle >= angleToScan) ChangeDirection();
}

void DirectionalBoomerang::ChangeDirection() {
  _direction = Reversed(_direction);
  scannedAngle = 0;
}

}  // namespace gyrel
