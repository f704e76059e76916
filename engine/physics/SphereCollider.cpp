/*
 * Gives Bullet a sphere of the authored radius and reports each change made through the setter.
 */
#include "engine/physics/SphereCollider.h"

#include <btBulletDynamicsCommon.h>

namespace engine {

void SphereCollider::SetRadius(float radius) {
  _radius = radius;
  ShapeChanged();
}

void SphereCollider::VisitFields(FieldVisitor& v) {
  Collider::VisitFields(v);
  v.Field("radius", _radius);
}

std::unique_ptr<btCollisionShape> SphereCollider::MakeShape(bool) const {
  // Zero, negative or NaN becomes 0.0001, keeping the sphere's size positive.
  return std::make_unique<btSphereShape>(_radius > 0 ? _radius : 0.0001f);
}

}  // namespace engine
