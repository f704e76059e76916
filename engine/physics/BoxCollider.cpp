#include "engine/physics/BoxCollider.h"

#include <algorithm>

#include <btBulletDynamicsCommon.h>

namespace engine {

namespace {
// Bullet keeps a box's rounded margin inside its faces; thin pieces and
// trigger volumes need a margin well under their half thickness.
constexpr float kBoxMargin = 0.002f;
}  // namespace

void BoxCollider::SetSize(const Vector3& size) {
  _size = size;
  ShapeChanged();
}

void BoxCollider::VisitFields(FieldVisitor& v) {
  Collider::VisitFields(v);
  v.Field("size", _size);
}

std::unique_ptr<btCollisionShape> BoxCollider::MakeShape(bool) const {
  const float minHalf = 2 * kBoxMargin;
  const btVector3 half(std::max(_size.x * 0.5f, minHalf), std::max(_size.y * 0.5f, minHalf),
                       std::max(_size.z * 0.5f, minHalf));
  auto box = std::make_unique<btBoxShape>(half);
  box->setMargin(kBoxMargin);
  return box;
}

}  // namespace engine
