#include "gyrel/view/gyrel/component/RotatingComponent.h"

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

void RotatingComponent::Update() { TurnAboutParentUp(FrameTurn(_direction, _speed)); }

}  // namespace gyrel
