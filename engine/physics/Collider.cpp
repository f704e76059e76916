/*
 * Holds a collider's authored values and keeps the physics world in step with them. Enabling hands
 * the collider to the scene's PhysicsWorld; disabling, marking for destruction and destroying each
 * take it out again, guarded by the world pointer in the shared state. Setters store first and
 * then ask for a rebuild, so the new shape sees the new value.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsState.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {
uint64_t gNextSerial = 0;  // colliders are made on the main thread only
std::unique_ptr<detail::ColliderState> NewState() {
  auto state = std::make_unique<detail::ColliderState>();
  // Incremented before use, so serials start at 1; a copied collider draws its own.
  state->serial = ++gNextSerial;
  return state;
}
}  // namespace

Collider::Collider() : _state(NewState()) {}

// A copy takes the authored values only; it joins a world when it is activated.
Collider::Collider(const Collider& other)
    : Component(other),
      _isTrigger(other._isTrigger),
      _center(other._center),
      _friction(other._friction),
      _bounciness(other._bounciness),
      _state(NewState()) {}

Collider::~Collider() {
  if (_state->world) _state->world->RemoveCollider(*this);
}

void Collider::SetTrigger(bool trigger) {
  if (_isTrigger == trigger) return;
  _isTrigger = trigger;
  ShapeChanged();
}

void Collider::SetCenter(const Vector3& center) {
  _center = center;
  ShapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const { return _state->body; }

Object& Collider::touchedObject() const {
  return _state->body ? _state->body->gameObject() : gameObject();
}

bool Collider::inWorld() const {
  // Having a world is not enough when there is a body: the body's own answer then decides.
  if (!_state->world) return false;
  return _state->body ? _state->body->inWorld() : _state->world != nullptr;
}

void Collider::GetWorldBounds(Vector3& min, Vector3& max) const {
  // Without a body, the bounds stored in the state are used instead of being computed from the
  // shape.
  if (!_state->body && _state->world) {
    min = _state->boundsMin;
    max = _state->boundsMax;
    return;
  }
  const btCollisionObject* o = _state->body ? _state->body->_state->body.get() : nullptr;
  // With no Bullet body or no shape, the result is a zero-size box at the transform's position.
  if (!o || !_state->shape) {
    min = max = transform().position();
    return;
  }
  btVector3 lo, hi;
  _state->shape->getAabb(o->getWorldTransform(), lo, hi);
  min = detail::FromBt(lo);
  max = detail::FromBt(hi);
}

void Collider::VisitFields(FieldVisitor& v) {
  v.Field("isTrigger", _isTrigger);
  v.Field("center", _center);
  v.Field("friction", _friction);
  v.Field("bounciness", _bounciness);
}

void Collider::OnEnable() {
  if (PhysicsWorld* world = scene().GetService<PhysicsWorld>()) world->AddCollider(*this);
}

void Collider::OnDisable() {
  if (_state->world) _state->world->RemoveCollider(*this);
}

void Collider::OnMarkedForDestroy() {
  if (_state->world) _state->world->RemoveCollider(*this);
}

void Collider::ShapeChanged() {
  // Outside a world there is nothing to rebuild, so a setter only stores its value.
  if (_state->world) _state->world->RebuildCollider(*this);
}

}  // namespace engine
