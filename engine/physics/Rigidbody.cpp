/*
 * Keeps a body's authored settings and turns velocity, force and torque calls into changes on a
 * Bullet rigid body made on first use. Linear pushes run through AddForce, ApplyDeltaV and
 * SetVelocity, where frozen axes are masked out; torque acts on the Bullet body directly. While
 * the body is in a world, changes of mass, gravity use or kinematic state have that world rebuild
 * it. Enabling joins the scene's physics world, and disabling, marking for destruction or
 * destructing leaves it.
 */
#include "engine/physics/Rigidbody.h"

#include <cassert>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsState.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {

// A frozen axis gets factor 0, a free one 1: freezing Y alone gives (1, 0, 1).
btVector3 LinearFactor(uint32_t c) {
  return {c & kFreezePositionX ? 0.0f : 1.0f, c & kFreezePositionY ? 0.0f : 1.0f,
          c & kFreezePositionZ ? 0.0f : 1.0f};
}

btVector3 AngularFactor(uint32_t c) {
  return {c & kFreezeRotationX ? 0.0f : 1.0f, c & kFreezeRotationY ? 0.0f : 1.0f,
          c & kFreezeRotationZ ? 0.0f : 1.0f};
}

}  // namespace

// The push fades linearly with distance: force 100 at distance 1 in radius 4 gives 75, and nothing
// at the edge. A radius of 0 or less means no limit and no fading.
Vector3 ExplosionForceAt(float force, const Vector3& bodyPosition, const Vector3& point,
                         float radius, float upwardsModifier) {
  const float distance = glm::length(bodyPosition - point);
  if (radius > 0 && distance > radius) return Vector3{0};
  // Lowering the point tilts the push upwards, which lifts the pieces.
  const Vector3 lowered = point - Vector3{0, upwardsModifier, 0};
  // Only the direction uses the lowered point; the fading keeps the true distance. A body 3 to the
  // side with a modifier of 4 is pushed along (0.6, 0.8).
  const Vector3 dir = math::Normalized(bodyPosition - lowered);
  const float falloff = radius > 0 ? 1 - distance / radius : 1;
  return dir * (force * falloff);
}

Rigidbody::Rigidbody() : _state(std::make_unique<detail::BodyState>()) {}

// A copy takes the authored values only; its motion starts at rest.
Rigidbody::Rigidbody(const Rigidbody& other)
    : ComponentT<Rigidbody>(other),
      _mass(other._mass),
      _drag(other._drag),
      _angularDrag(other._angularDrag),
      _useGravity(other._useGravity),
      _isKinematic(other._isKinematic),
      _continuous(other._continuous),
      _constraints(other._constraints),
      _state(std::make_unique<detail::BodyState>()) {}

// The world lists its bodies by raw pointer, so this one must be out before its memory goes.
Rigidbody::~Rigidbody() {
  if (_state->world) _state->world->RemoveBody(*this);
}

btRigidBody& Rigidbody::Body() const {
  detail::BodyState& s = *_state;
  if (!s.body) {
    // Made on first use, so impulses given before the body joins the world
    // (debris exploding as it is created) are kept.
    s.emptyShape = std::make_unique<btEmptyShape>();
    // The empty shape offers no inertia, so a tenth of the mass serves for each axis: mass 2 gives
    // 0.2. With zero inertia Bullet would ignore torque given before the body joins.
    btRigidBody::btRigidBodyConstructionInfo info(_mass, nullptr, s.emptyShape.get(),
                                                  btVector3(0.1f, 0.1f, 0.1f) * _mass);
    // The world's step applies drag itself; damping here as well would slow the body twice.
    info.m_linearDamping = 0;
    info.m_angularDamping = 0;
    info.m_restitution = 0;
    s.body = std::make_unique<btRigidBody>(info);
    // Keeps Bullet's world from writing its own gravity over this body's when it is added.
    s.body->setFlags(s.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    s.body->setLinearFactor(LinearFactor(_constraints));
    s.body->setAngularFactor(AngularFactor(_constraints));
    btTransform t;
    t.setOrigin(detail::ToBt(transform().position()));
    t.setRotation(detail::ToBt(transform().rotation()));
    s.body->setWorldTransform(t);
    // Setting the transform does not refresh the world-space inertia, which depends on the
    // rotation.
    s.body->updateInertiaTensor();
  }
  return *s.body;
}

void Rigidbody::SetMass(float mass) {
  assert(mass > 0 && "a rigid body's mass must be positive");
  // Where asserts are compiled out, zero, negative and NaN masses end up here, so that AddForce
  // can still divide by the mass.
  _mass = mass > 0 ? mass : 1e-4f;
  if (_state->world) _state->world->RebuildBody(*this);
}

void Rigidbody::SetUseGravity(bool on) {
  _useGravity = on;
  if (_state->world) _state->world->RebuildBody(*this);
}

void Rigidbody::SetKinematic(bool kinematic) {
  if (_isKinematic == kinematic) return;
  _isKinematic = kinematic;
  if (_state->world) _state->world->RebuildBody(*this);
}

void Rigidbody::SetConstraints(uint32_t constraints) {
  _constraints = constraints;
  btRigidBody& b = Body();
  b.setLinearFactor(LinearFactor(constraints));
  b.setAngularFactor(AngularFactor(constraints));
  // A frozen axis keeps no speed along it.
  b.setLinearVelocity(b.getLinearVelocity() * LinearFactor(constraints));
  b.setAngularVelocity(b.getAngularVelocity() * AngularFactor(constraints));
}

Vector3 Rigidbody::velocity() const { return detail::FromBt(Body().getLinearVelocity()); }

void Rigidbody::SetVelocity(const Vector3& v) {
  btRigidBody& b = Body();
  b.setLinearVelocity(detail::ToBt(v) * LinearFactor(_constraints));
  // Bullet does not move a sleeping body, so it is woken or the new velocity would have no effect.
  b.activate(true);
}

Vector3 Rigidbody::angularVelocity() const { return detail::FromBt(Body().getAngularVelocity()); }

void Rigidbody::SetAngularVelocity(const Vector3& w) {
  btRigidBody& b = Body();
  b.setAngularVelocity(detail::ToBt(w) * AngularFactor(_constraints));
  b.activate(true);
}

// In a world the Bullet pose is read and the rotated offset taken off: an upright body at height 5
// with offset (0, 1, 0) is at 4.
Vector3 Rigidbody::position() const {
  if (!_state->world) return transform().position();
  const btTransform& t = _state->body->getWorldTransform();
  return detail::FromBt(t.getOrigin()) - detail::FromBt(t.getRotation()) * _state->offset;
}

void Rigidbody::ApplyDeltaV(const Vector3& dv) {
  SetVelocity(velocity() + dv);
}

// Force and Acceleration act for one fixed step per call, so a steady push needs a call every
// step. Force and Impulse divide by mass: an impulse of 6 on mass 2 adds 3, a VelocityChange of 6
// adds 6.
void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
  if (_isKinematic) return;
  switch (mode) {
    case ForceMode::Force: ApplyDeltaV(force * (Time::kFixedStepSeconds / _mass)); break;
    case ForceMode::Impulse: ApplyDeltaV(force / _mass); break;
    case ForceMode::VelocityChange: ApplyDeltaV(force); break;
    case ForceMode::Acceleration: ApplyDeltaV(force * Time::kFixedStepSeconds); break;
  }
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
  if (_isKinematic) return;
  btRigidBody& b = Body();
  // applyTorqueImpulse reads the cached world-space inertia, so it is brought up to the current
  // rotation first.
  b.updateInertiaTensor();
  const btVector3 t = detail::ToBt(torque);
  switch (mode) {
    case ForceMode::Force: b.applyTorqueImpulse(t * Time::kFixedStepSeconds); break;
    case ForceMode::Impulse: b.applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange:
      // Setting the velocity bypasses inertia and also the angular factor, which
      // applyTorqueImpulse applies by itself; hence the mask here.
      b.setAngularVelocity(b.getAngularVelocity() + t * AngularFactor(_constraints));
      break;
    case ForceMode::Acceleration:
      b.setAngularVelocity(b.getAngularVelocity() +
                           t * Time::kFixedStepSeconds * AngularFactor(_constraints));
      break;
  }
  b.activate(true);
}

void Rigidbody::AddExplosionForce(float force, const Vector3& point, float radius,
                                  float upwardsModifier, ForceMode mode) {
  const Vector3 push = ExplosionForceAt(force, position(), point, radius, upwardsModifier);
  // A body out of reach gets no call at all, so a sleeping one is not woken.
  if (push != Vector3{0}) AddForce(push, mode);
}

Collider* Rigidbody::shapeCollider() const { return _state->collider; }

bool Rigidbody::inWorld() const { return _state->world != nullptr; }

void Rigidbody::VisitFields(FieldVisitor& v) {
  v.Field("mass", _mass);
  v.Field("drag", _drag);
  v.Field("angularDrag", _angularDrag);
  v.Field("useGravity", _useGravity);
  v.Field("isKinematic", _isKinematic);
  v.Field("continuous", _continuous);
  int constraints = static_cast<int>(_constraints);
  v.Field("constraints", constraints);
  // The visitor works on a local int, so a value it writes must be copied back.
  _constraints = static_cast<uint32_t>(constraints);
}

std::string Rigidbody::CheckAuthored() const {
  // The negated comparisons here and below also refuse NaN.
  if (!(_mass > 0)) return "mass must be positive";
  if (!(_drag >= 0) || !(_angularDrag >= 0)) return "drag must not be negative";
  return {};
}

void Rigidbody::OnEnable() {
  // Without a physics world in the scene the body stays outside, and its velocity can still be set
  // and read.
  if (PhysicsWorld* world = scene().GetService<PhysicsWorld>()) world->AddBody(*this);
}

void Rigidbody::OnDisable() {
  if (_state->world) _state->world->RemoveBody(*this);
}

void Rigidbody::OnMarkedForDestroy() {
  if (_state->world) _state->world->RemoveBody(*this);
}

}  // namespace engine

