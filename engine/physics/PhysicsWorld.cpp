// The physics world on Bullet.
//
// Index
//   [Setup]     Bullet's objects, the layer filter, groups
//   [Statics]   static colliders: placing, height bands, keeping the near ones in Bullet
//   [Bodies]    rigid bodies: setting up, following transforms, writing poses back
//   [Join]      colliders and bodies joining and leaving
//   [Step]      one 0.02 s step: bodies, near statics, substeps, contact scan, write-back
//   [Events]    delivery to the components
//   [Queries]   sphere overlap and ray cast
//
// Files
//   PhysicsWorld.cpp          [Setup], [Bodies], [Join]
//   PhysicsWorldStatics.cpp   [Statics]
//   PhysicsWorldStep.cpp      [Step]
//   PhysicsWorldEvents.cpp    [Contacts], [Events]
//   PhysicsWorldQueries.cpp   [Queries]
//   PhysicsWorldImpl.h        what they share

#include <cassert>

#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

using namespace detail;

namespace {
// Every program that makes Bullet objects links this file (colliders and
// bodies call into the world), so this runs before any of them is made.
const bool kBulletUsesPool = (UseBlockPoolForBullet(), true);
}  // namespace

PhysicsWorld::Impl::Impl() {
  std::fill(std::begin(layerMatrix), std::end(layerMatrix), 0xffffffffu);
  world.setGravity(ToBt(gravity));
  // Static shapes are re-placed by hand, only when they move.
  world.setForceUpdateAllAabbs(false);
  world.getPairCache()->setOverlapFilterCallback(&filter);
  // Pushing a body out of a piece must not leave it with speed: a ball held
  // against a piece at the speed limit stays in one unbroken contact.
  world.getSolverInfo().m_splitImpulse = true;
  world.getSolverInfo().m_splitImpulsePenetrationThreshold = 0;
  queryObject.setCollisionShape(&querySphere);
  touching.reserve(64);
  scan.reserve(64);
  events.reserve(64);
}

// ---- [Bodies] ----------------------------------------------------------------

// The body's pose from its object's transform (and its collider's centre).
void PhysicsWorld::Impl::PoseFromTransform(Rigidbody& rb) {
  detail::BodyState& s = StateOf(rb);
  const Transform& t = rb.transform();
  const Vector3 pos = t.position();
  const Quaternion rot = t.rotation();
  if (s.collider) {
    detail::ColliderState& cs = StateOf(*s.collider);
    const Vector3 before = cs.scale;
    ApplyScale(cs, t.lossyScale());
    s.offset = cs.scale * s.collider->center();
    if (before != cs.scale) UpdateMass(rb);
  }
  const btTransform x(ToBt(rot), ToBt(pos + rot * s.offset));
  if (rb.isKinematic()) {
    s.body->setWorldTransform(x);
    s.body->setInterpolationWorldTransform(x);
  } else {
    s.body->setCenterOfMassTransform(x);
  }
  s.stamp.Take(t);
}

void PhysicsWorld::Impl::UpdateMass(Rigidbody& rb) {
  detail::BodyState& s = StateOf(rb);
  btRigidBody& b = *s.body;
  if (rb.isKinematic()) {
    b.setMassProps(0, btVector3(0, 0, 0));
  } else {
    btVector3 inertia(0.1f, 0.1f, 0.1f);
    inertia *= rb.mass();
    if (s.collider) b.getCollisionShape()->calculateLocalInertia(rb.mass(), inertia);
    b.setMassProps(rb.mass(), inertia);
  }
  b.updateInertiaTensor();
}

// Sets Bullet's body up from the component's switches and its collider.
void PhysicsWorld::Impl::SetUp(Rigidbody& rb) {
  detail::BodyState& s = StateOf(rb);
  btRigidBody& b = BodyOf(rb);
  Collider* c = s.collider;
  b.setCollisionShape(c ? StateOf(*c).shape.get() : s.emptyShape.get());
  b.setUserPointer(c);
  int flags = b.getFlags() | BT_DISABLE_WORLD_GRAVITY;
  int cf = b.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                     btCollisionObject::CF_NO_CONTACT_RESPONSE);
  if (rb.isKinematic()) cf |= btCollisionObject::CF_KINEMATIC_OBJECT;
  if (!c || c->isTrigger()) cf |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  b.setFlags(flags);
  b.setCollisionFlags(cf);
  b.setFriction(c ? c->friction() : 0.5f);
  b.setRestitution(c ? c->bounciness() : 0.0f);
  b.setDamping(0, 0);
  b.setActivationState(DISABLE_DEACTIVATION);
  s.offset = c ? StateOf(*c).scale * c->center() : Vector3{0};
  PoseFromTransform(rb);
  UpdateMass(rb);
  b.setGravity(rb.useGravity() && !rb.isKinematic() ? ToBt(gravity) : btVector3(0, 0, 0));
}

void PhysicsWorld::Impl::EnterBullet(Rigidbody& rb) {
  detail::BodyState& s = StateOf(rb);
  if (s.inBullet) return;
  const bool kinematic = rb.isKinematic();
  const int group = kinematic ? kGroupKinematic : kGroupDynamic;
  const int mask = !s.collider ? 0 : (kinematic ? kMaskKinematic : kMaskDynamic);
  world.addRigidBody(s.body.get(), group, mask);
  s.inBullet = true;
}

void PhysicsWorld::Impl::LeaveBullet(Rigidbody& rb) {
  detail::BodyState& s = StateOf(rb);
  if (!s.inBullet) return;
  world.removeRigidBody(s.body.get());
  s.inBullet = false;
}

// Writes a dynamic body's pose back to its transform.
void PhysicsWorld::Impl::WriteBack(Rigidbody& rb) {
  detail::BodyState& s = StateOf(rb);
  const btTransform& x = s.body->getWorldTransform();
  const Quaternion rot = FromBt(x.getRotation());
  Transform& t = rb.transform();
  t.SetRotation(rot);
  t.SetPosition(FromBt(x.getOrigin()) - rot * s.offset);
  s.stamp.Take(t);
}

// ---- [Join] ------------------------------------------------------------------

detail::ColliderState& PhysicsWorld::StateOf(Collider& c) { return *c._state; }
detail::BodyState& PhysicsWorld::StateOf(Rigidbody& b) { return *b._state; }
btRigidBody& PhysicsWorld::BodyOf(Rigidbody& b) { return b.Body(); }
std::unique_ptr<btCollisionShape> PhysicsWorld::MakeShapeOf(const Collider& c, bool movable) {
  return c.MakeShape(movable);
}

PhysicsWorld::PhysicsWorld() : _impl(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() {
  // Components outlive the world in some scenes: let go of them all.
  Impl& w = *_impl;
  while (!w.bodies.empty()) RemoveBody(*w.bodies.back());
  while (!w.statics.empty()) RemoveCollider(*w.statics.back());
}

Vector3 PhysicsWorld::gravity() const { return _impl->gravity; }

void PhysicsWorld::SetGravity(const Vector3& g) {
  _impl->gravity = g;
  _impl->world.setGravity(ToBt(g));
  for (Rigidbody* rb : _impl->bodies) {
    StateOf(*rb).body->setGravity(rb->useGravity() && !rb->isKinematic() ? ToBt(g)
                                                                          : btVector3(0, 0, 0));
  }
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
  assert(a >= 0 && a < 32 && b >= 0 && b < 32 && "layers are 0…31");
  return (_impl->layerMatrix[a] >> b) & 1u;
}

void PhysicsWorld::SetLayersCollide(int a, int b, bool collide) {
  assert(a >= 0 && a < 32 && b >= 0 && b < 32 && "layers are 0…31");
  if (collide) {
    _impl->layerMatrix[a] |= 1u << b;
    _impl->layerMatrix[b] |= 1u << a;
  } else {
    _impl->layerMatrix[a] &= ~(1u << b);
    _impl->layerMatrix[b] &= ~(1u << a);
  }
}

void PhysicsWorld::AddCollider(Collider& c) {
  Impl& w = *_impl;
  detail::ColliderState& s = StateOf(c);
  if (s.world || c.gameObject().isDestroyed()) return;
  s.world = this;
  // On an object with a body waiting for a shape, the collider becomes it.
  Rigidbody* rb = c.gameObject().GetComponent<Rigidbody>();
  if (rb && StateOf(*rb).world == this && !StateOf(*rb).collider) {
    s.body = rb;
    s.shape = MakeShapeOf(c, true);
    s.scale = Vector3{1};
    StateOf(*rb).collider = &c;
    RebuildBody(*rb);
    return;
  }
  s.shape = MakeShapeOf(c, false);
  s.scale = Vector3{1};
  // A collider back in the world keeps the Bullet object it had; a new one
  // gets its object when it is first placed (Impl::ObjectOf).
  if (s.object) Impl::SetUpObject(c);
  s.stamp = {};
  s.touched = 0;
  w.Measure(c);
  w.File(c);
  s.allSlot = static_cast<int>(w.statics.size());
  w.statics.push_back(&c);
  w.fresh.push_back(&c);
  if (w.NearAnyBody(s.boundsMin, s.boundsMax)) {
    s.touched = w.stamp;
    w.EnterBullet(c);
  }
}

void PhysicsWorld::RemoveCollider(Collider& c) {
  Impl& w = *_impl;
  detail::ColliderState& s = StateOf(c);
  if (s.world != this) return;
  w.ForgetPairs(&c);
  w.DropEvents(&c);
  if (Rigidbody* rb = s.body) {
    s.body = nullptr;
    StateOf(*rb).collider = nullptr;
    s.world = nullptr;
    RebuildBody(*rb);  // back to no shape before this one goes
    return;
  }
  w.LeaveBullet(c);
  w.Unfile(c);
  w.fresh.erase(std::remove(w.fresh.begin(), w.fresh.end(), &c), w.fresh.end());
  Collider* last = w.statics.back();
  w.statics[static_cast<size_t>(s.allSlot)] = last;
  StateOf(*last).allSlot = s.allSlot;
  w.statics.pop_back();
  s.allSlot = -1;
  s.world = nullptr;
}

void PhysicsWorld::RebuildCollider(Collider& c) {
  RemoveCollider(c);
  if (c.isActiveAndEnabled()) AddCollider(c);
}

// Room is kept over at most this many bands (metres of tower).
constexpr size_t kMostBandsKept = size_t{1} << 20;

void PhysicsWorld::KeepRoom(const Room& room) {
  Impl& w = *_impl;
  auto grow = [](auto& list, size_t size) {
    if (list.capacity() < size) list.reserve(size);
  };
  grow(w.statics, w.statics.size() + room.statics);
  grow(w.live, w.statics.size() + room.statics);
  grow(w.fresh, w.fresh.size() + room.statics);
  grow(w.refile, w.statics.size() + room.statics);
  grow(w.bodies, w.bodies.size() + room.bodies);
  grow(w.windows, w.bodies.size() + room.bodies);
  // Bullet's own objects: a static collider gets its collision object and
  // broad-phase node when it first comes near a body, a body its rigid body,
  // shape and node when it joins.
  size_t staticsToPlace = room.statics;
  for (Collider* c : w.statics) {
    if (!StateOf(*c).object) ++staticsToPlace;
  }
  KeepBulletRoom(sizeof(btCollisionObject), staticsToPlace);
  KeepBulletRoom(sizeof(btDbvtNode), staticsToPlace + room.bodiesAtOnce);
  KeepBulletRoom(sizeof(btRigidBody), room.bodiesAtOnce);
  KeepBulletRoom(sizeof(btEmptyShape), room.bodiesAtOnce);
  KeepBulletRoom(sizeof(btConvexHullShape), room.bodiesAtOnce);
  // The height bands over the range, each with room for `perBand`.
  if (room.perBand == 0 || !(room.yHigh >= room.yLow)) return;
  const int low = static_cast<int>(std::floor(room.yLow / kBandHeight));
  const int high = static_cast<int>(std::floor(room.yHigh / kBandHeight));
  const size_t count = static_cast<size_t>(high - low) + 1;
  if (count > kMostBandsKept) return;
  w.bands.reserve(w.bands.size() + count + 1);
  for (int b = low; b <= high; ++b) grow(w.bands[b], room.perBand);
}

void PhysicsWorld::AddBody(Rigidbody& rb) {
  Impl& w = *_impl;
  detail::BodyState& s = StateOf(rb);
  if (s.world || rb.gameObject().isDestroyed()) return;
  BodyOf(rb);
  s.world = this;
  s.slot = static_cast<int>(w.bodies.size());
  w.bodies.push_back(&rb);
  // The first collider already in the world on this object becomes the shape.
  for (const auto& comp : rb.gameObject().components()) {
    auto* c = dynamic_cast<Collider*>(comp.get());
    if (!c || StateOf(*c).world != this || StateOf(*c).body) continue;
    RemoveCollider(*c);
    detail::ColliderState& cs = StateOf(*c);
    cs.world = this;
    cs.body = &rb;
    cs.shape = MakeShapeOf(*c, true);
    cs.scale = Vector3{1};
    s.collider = c;
    break;
  }
  w.SetUp(rb);
  w.EnterBullet(rb);
}

void PhysicsWorld::RemoveBody(Rigidbody& rb) {
  Impl& w = *_impl;
  detail::BodyState& s = StateOf(rb);
  if (s.world != this) return;
  w.LeaveBullet(rb);
  Rigidbody* last = w.bodies.back();
  w.bodies[static_cast<size_t>(s.slot)] = last;
  StateOf(*last).slot = s.slot;
  w.bodies.pop_back();
  s.slot = -1;
  s.world = nullptr;
  s.body->setCollisionShape(s.emptyShape.get());
  s.body->setUserPointer(nullptr);
  if (Collider* c = s.collider) {
    s.collider = nullptr;
    w.ForgetPairs(c);
    w.DropEvents(c);
    detail::ColliderState& cs = StateOf(*c);
    cs.body = nullptr;
    cs.world = nullptr;
    // Without its body the collider stands still, unless it is leaving too.
    if (c->isActiveAndEnabled() && !c->gameObject().isDestroyed()) AddCollider(*c);
  }
}

void PhysicsWorld::RebuildBody(Rigidbody& rb) {
  detail::BodyState& s = StateOf(rb);
  if (s.world != this) return;
  _impl->LeaveBullet(rb);
  _impl->SetUp(rb);
  _impl->EnterBullet(rb);
}

int PhysicsWorld::objectsInWorld() const { return _impl->world.getNumCollisionObjects(); }

int PhysicsWorld::objectsRegistered() const {
  return static_cast<int>(_impl->statics.size() + _impl->bodies.size());
}

}  // namespace engine
