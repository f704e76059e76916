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

#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <unordered_map>

#include <LinearMath/btTransformUtil.h>

#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsState.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using detail::FromBt;
using detail::ToBt;

namespace {

// ---- [Setup] ---------------------------------------------------------------

// Who may meet whom in Bullet's broad phase: static shapes meet moving bodies
// only; kinematic bodies meet dynamic ones and static trigger volumes.
constexpr int kGroupDynamic = 1;
constexpr int kGroupStatic = 2;
constexpr int kGroupKinematic = 4;
constexpr int kMaskDynamic = kGroupDynamic | kGroupStatic | kGroupKinematic;
constexpr int kMaskStatic = kGroupDynamic | kGroupKinematic;
constexpr int kMaskKinematic = kGroupDynamic | kGroupStatic;

// A solid contact starts once the shapes are this close (metres); a resting
// ball sits within it, a ball a hair above a piece does not.
constexpr float kTouchDistance = 0.002f;
// Height bands for filing static colliders; anything taller than twice
// kTallHalfHeight (the tower's pole) is filed apart and always looked at.
constexpr float kBandHeight = 1.0f;
constexpr float kTallHalfHeight = 0.5f;
constexpr int kTallBand = INT_MIN;
// Static colliders within this distance of a moving body's box are kept in
// Bullet's world (more for fast bodies); the rest of the tower leaves it.
constexpr float kNearMargin = 0.3f;
// Far static colliders are re-checked a few per step, in case game code moved
// one up or down the tower while no body was near it.
constexpr int kFarChecksPerStep = 4;
// Smallest scale handed to Bullet: a stretch of 0 must not make a shape
// without volume.
constexpr float kMinScale = 1e-4f;

Collider* ColliderOf(const btCollisionObject* o) {
  return o ? static_cast<Collider*>(o->getUserPointer()) : nullptr;
}

Collider* ColliderOf(const btBroadphaseProxy* p) {
  return ColliderOf(static_cast<const btCollisionObject*>(p->m_clientObject));
}

bool Overlaps(float aLo, float aHi, float bLo, float bHi) { return aLo <= bHi && bLo <= aHi; }

template <class B>
bool Overlaps(const Vector3& min, const Vector3& max, const B& box) {
  return Overlaps(min.x, max.x, box.min.x, box.max.x) &&
         Overlaps(min.y, max.y, box.min.y, box.max.y) &&
         Overlaps(min.z, max.z, box.min.z, box.max.z);
}

// The broad-phase test: Bullet's groups, then the layers' collision matrix.
class LayerFilter final : public btOverlapFilterCallback {
 public:
  explicit LayerFilter(const uint32_t* matrix) : _matrix(matrix) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask)) return false;
    if (!(p1->m_collisionFilterGroup & p0->m_collisionFilterMask)) return false;
    const Collider* c0 = ColliderOf(p0);
    const Collider* c1 = ColliderOf(p1);
    if (!c0 || !c1) return false;
    const int l0 = c0->gameObject().layer(), l1 = c1->gameObject().layer();
    return (_matrix[l0] >> l1) & 1u;
  }

 private:
  const uint32_t* _matrix;
};

}  // namespace

struct PhysicsWorld::Impl {
  static uint64_t Serial(const Collider* c) { return StateOf(const_cast<Collider&>(*c)).serial; }
  struct Pair {
    Collider* a;
    Collider* b;
    int manifold;
    int point;
    // By creation order, never by address (see ColliderState::serial).
    bool operator<(const Pair& o) const {
      return a != o.a ? Serial(a) < Serial(o.a) : Serial(b) < Serial(o.b);
    }
    bool operator==(const Pair& o) const { return a == o.a && b == o.b; }
  };
  struct Event {
    bool trigger;
    bool dead;
    Collider* a;
    Collider* b;
    Vector3 point;
    Vector3 normalOnB;  // from b towards a
    Vector3 velocityA;
    Vector3 velocityB;
  };
  struct Box {
    Vector3 min, max;
    uint32_t touches = 0xffffffffu;  // layers the bodies inside can touch
  };

  uint32_t layerMatrix[32];
  LayerFilter filter{layerMatrix};
  // Only the tower near the ball is in Bullet's world, so a few hundred
  // contact manifolds are plenty; Bullet takes more from the heap if ever
  // needed. Its default pools of 4096 cost 3.6 MB for nothing.
  static btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
  }
  btDefaultCollisionConfiguration config{PoolSizes()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  Vector3 gravity{0, -9.81f, 0};

  std::vector<Collider*> statics;  // every static collider
  std::vector<Collider*> live;     // those inside Bullet's world
  std::unordered_map<int, std::vector<Collider*>> bands;
  std::vector<Collider*> refile;
  std::vector<Collider*> fresh;    // joined since the last step
  std::vector<Rigidbody*> bodies;
  std::vector<Box> windows;
  unsigned stamp = 1;
  size_t farCursor = 0;

  std::vector<Pair> touching, scan;
  std::vector<Event> events;
  int lastSubsteps = 0;

  btSphereShape querySphere{1};
  btCollisionObject queryObject;

  Impl() {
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

  // ---- [Statics] -----------------------------------------------------------

  static int BandOf(const detail::ColliderState& s) {
    if (s.yMax - s.yMin > 2 * kTallHalfHeight) return kTallBand;
    return static_cast<int>(std::floor((s.yMin + s.yMax) * 0.5f / kBandHeight));
  }

  static void ApplyScale(detail::ColliderState& s, const Vector3& scale) {
    Vector3 a = glm::max(glm::abs(scale), Vector3{kMinScale});
    if (a == s.scale) return;
    s.scale = a;
    if (s.shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
      const float m = std::max(a.x, std::max(a.y, a.z));
      a = Vector3{m};
    }
    s.shape->setLocalScaling(ToBt(a));
  }

  // Reads where a static collider's object now is: its pose and world box,
  // without telling Bullet yet (most moved pieces are nowhere near a body).
  void Measure(Collider& c) {
    detail::ColliderState& s = StateOf(c);
    const Transform& t = c.transform();
    const Vector3 pos = t.position();
    const Quaternion rot = t.rotation();
    ApplyScale(s, t.lossyScale());
    s.pose = btTransform(ToBt(rot), ToBt(pos + rot * (s.scale * c.center())));
    btVector3 lo, hi;
    s.shape->getAabb(s.pose, lo, hi);
    s.boundsMin = FromBt(lo);
    s.boundsMax = FromBt(hi);
    s.yMin = lo.y();
    s.yMax = hi.y();
    s.placed = false;
    s.stamp.Take(t);
    if (s.bucketSlot >= 0 && BandOf(s) != s.bucket) refile.push_back(&c);
  }

  // Hands the measured pose to Bullet.
  void Place(Collider& c) {
    detail::ColliderState& s = StateOf(c);
    if (s.placed) return;
    s.object->setWorldTransform(s.pose);
    s.object->setInterpolationWorldTransform(s.pose);
    if (s.inBullet) world.updateSingleAabb(s.object.get());
    s.placed = true;
  }

  void File(Collider& c) {
    detail::ColliderState& s = StateOf(c);
    s.bucket = BandOf(s);
    auto& band = bands[s.bucket];
    s.bucketSlot = static_cast<int>(band.size());
    band.push_back(&c);
  }

  void Unfile(Collider& c) {
    detail::ColliderState& s = StateOf(c);
    if (s.bucketSlot < 0) return;
    auto& band = bands[s.bucket];
    Collider* last = band.back();
    band[static_cast<size_t>(s.bucketSlot)] = last;
    StateOf(*last).bucketSlot = s.bucketSlot;
    band.pop_back();
    s.bucketSlot = -1;
  }

  void FlushRefile() {
    for (Collider* c : refile) {
      detail::ColliderState& s = StateOf(*c);
      if (s.bucketSlot < 0 || BandOf(s) == s.bucket) continue;
      Unfile(*c);
      File(*c);
    }
    refile.clear();
  }

  void EnterBullet(Collider& c) {
    detail::ColliderState& s = StateOf(c);
    if (s.inBullet) return;
    Place(c);
    world.addCollisionObject(s.object.get(), kGroupStatic, kMaskStatic);
    s.inBullet = true;
    s.liveSlot = static_cast<int>(live.size());
    live.push_back(&c);
  }

  void LeaveBullet(Collider& c) {
    detail::ColliderState& s = StateOf(c);
    if (!s.inBullet) return;
    world.removeCollisionObject(s.object.get());
    s.inBullet = false;
    Collider* last = live.back();
    live[static_cast<size_t>(s.liveSlot)] = last;
    StateOf(*last).liveSlot = s.liveSlot;
    live.pop_back();
    s.liveSlot = -1;
    ForgetPairs(&c);
  }

  // Keeps a static collider in Bullet's world for this step if it now lies
  // in the box, measured afresh if its object or one of its parents moved.
  void Keep(Collider& c, const Box& box) {
    detail::ColliderState& s = StateOf(c);
    // Kept already in this step, and not moved since (a query between steps
    // must see the tower as the player has turned it since the step).
    const bool moved = !s.stamp.Matches(c.transform());
    if (s.touched == stamp && !moved) return;
    if (moved) {
      Measure(c);
      // One already in Bullet's world moves there at once, kept or not.
      if (s.inBullet) Place(c);
    }
    if (!Overlaps(s.boundsMin, s.boundsMax, box)) return;
    // Pieces no body here can touch stay out (a trigger volume is met by
    // layer too).
    if (!((box.touches >> c.gameObject().layer()) & 1u)) return;
    s.touched = stamp;
    Place(c);
    EnterBullet(c);
  }

  void KeepInBox(const Box& box) {
    const float lo = box.min.y, hi = box.max.y;
    const int first = static_cast<int>(std::floor((lo - kTallHalfHeight) / kBandHeight));
    const int last = static_cast<int>(std::floor((hi + kTallHalfHeight) / kBandHeight));
    for (int k = first; k <= last; ++k) {
      auto it = bands.find(k);
      if (it == bands.end()) continue;
      for (Collider* c : it->second) {
        const detail::ColliderState& s = StateOf(*c);
        if (Overlaps(s.yMin, s.yMax, lo, hi)) Keep(*c, box);
      }
    }
    auto tall = bands.find(kTallBand);
    if (tall != bands.end()) {
      for (Collider* c : tall->second) Keep(*c, box);
    }
  }

  bool NearAnyBody(const Vector3& min, const Vector3& max) const {
    for (const Box& w : windows) {
      if (Overlaps(min, max, w)) return true;
    }
    return false;
  }

  // The boxes around the moving bodies (grown by how far they can go this
  // step, twice that for continuous bodies); boxes that meet in height are
  // joined, with the layers their bodies can touch.
  void ComputeWindows(float dt) {
    windows.clear();
    const Vector3 fall = glm::abs(gravity) * dt * dt;
    for (Rigidbody* rb : bodies) {
      detail::BodyState& s = StateOf(*rb);
      if (!s.inBullet || !s.collider) continue;
      btVector3 lo, hi;
      s.body->getCollisionShape()->getAabb(s.body->getWorldTransform(), lo, hi);
      const Vector3 speed = glm::abs(FromBt(s.body->getLinearVelocity()));
      const float reach = rb->continuous() ? 2 * dt : dt;
      const Vector3 margin = Vector3{kNearMargin} + reach * speed + fall;
      const uint32_t touches = layerMatrix[rb->gameObject().layer()];
      windows.push_back({FromBt(lo) - margin, FromBt(hi) + margin, touches});
    }
    std::sort(windows.begin(), windows.end(),
              [](const Box& a, const Box& b) { return a.min.y < b.min.y; });
    size_t out = 0;
    for (size_t i = 0; i < windows.size(); ++i) {
      if (out > 0 && windows[i].min.y <= windows[out - 1].max.y) {
        windows[out - 1].min = glm::min(windows[out - 1].min, windows[i].min);
        windows[out - 1].max = glm::max(windows[out - 1].max, windows[i].max);
        windows[out - 1].touches |= windows[i].touches;
      } else {
        windows[out++] = windows[i];
      }
    }
    windows.resize(out);
  }

  void KeepNearStatics() {
    for (const Box& w : windows) KeepInBox(w);
    for (size_t i = live.size(); i-- > 0;) {
      if (StateOf(*live[i]).touched != stamp) LeaveBullet(*live[i]);
    }
    for (int n = 0; n < kFarChecksPerStep && !statics.empty(); ++n) {
      farCursor = (farCursor + 1) % statics.size();
      Collider& c = *statics[farCursor];
      detail::ColliderState& s = StateOf(c);
      if (s.touched != stamp && !s.stamp.Matches(c.transform())) Measure(c);
    }
    FlushRefile();
  }

  // ---- [Bodies] ------------------------------------------------------------

  // The body's pose from its object's transform (and its collider's centre).
  void PoseFromTransform(Rigidbody& rb) {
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

  void UpdateMass(Rigidbody& rb) {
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
  void SetUp(Rigidbody& rb) {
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

  void EnterBullet(Rigidbody& rb) {
    detail::BodyState& s = StateOf(rb);
    if (s.inBullet) return;
    const bool kinematic = rb.isKinematic();
    const int group = kinematic ? kGroupKinematic : kGroupDynamic;
    const int mask = !s.collider ? 0 : (kinematic ? kMaskKinematic : kMaskDynamic);
    world.addRigidBody(s.body.get(), group, mask);
    s.inBullet = true;
  }

  void LeaveBullet(Rigidbody& rb) {
    detail::BodyState& s = StateOf(rb);
    if (!s.inBullet) return;
    world.removeRigidBody(s.body.get());
    s.inBullet = false;
  }

  // Writes a dynamic body's pose back to its transform.
  void WriteBack(Rigidbody& rb) {
    detail::BodyState& s = StateOf(rb);
    const btTransform& x = s.body->getWorldTransform();
    const Quaternion rot = FromBt(x.getRotation());
    Transform& t = rb.transform();
    t.SetRotation(rot);
    t.SetPosition(FromBt(x.getOrigin()) - rot * s.offset);
    s.stamp.Take(t);
  }

  // ---- [Contacts] ----------------------------------------------------------

  void ForgetPairs(const Collider* c) {
    touching.erase(std::remove_if(touching.begin(), touching.end(),
                                  [c](const Pair& p) { return p.a == c || p.b == c; }),
                   touching.end());
  }

  void DropEvents(const Collider* c) {
    for (Event& e : events) {
      if (e.a == c || e.b == c) e.dead = true;
    }
  }

  static bool Moves(const btCollisionObject* o) { return !o->isStaticOrKinematicObject(); }

  Vector3 VelocityBefore(const Collider* c) const {
    const detail::ColliderState& s = StateOf(const_cast<Collider&>(*c));
    return s.body ? StateOf(*s.body).preVelocity : Vector3{0};
  }

  // Finds the pairs touching after a substep; those that did not touch
  // before become events.
  void ScanContacts() {
    scan.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
      const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      const int points = m->getNumContacts();
      if (points == 0) continue;
      Collider* c0 = ColliderOf(m->getBody0());
      Collider* c1 = ColliderOf(m->getBody1());
      if (!c0 || !c1) continue;
      const bool trigger = c0->isTrigger() || c1->isTrigger();
      if (trigger) {
        // A trigger volume reports rigid bodies only.
        if (!StateOf(*c0).body && !StateOf(*c1).body) continue;
      } else if (!Moves(m->getBody0()) && !Moves(m->getBody1())) {
        continue;
      }
      const float limit = trigger ? 0.0f : kTouchDistance;
      int first = -1;
      for (int j = 0; j < points && first < 0; ++j) {
        if (m->getContactPoint(j).getDistance() <= limit) first = j;
      }
      if (first < 0) continue;
      scan.push_back(Serial(c0) < Serial(c1) ? Pair{c0, c1, i, first} : Pair{c1, c0, i, first});
    }
    std::stable_sort(scan.begin(), scan.end());
    scan.erase(std::unique(scan.begin(), scan.end()), scan.end());
    for (const Pair& p : scan) {
      if (std::binary_search(touching.begin(), touching.end(), p)) continue;
      const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(p.manifold);
      const btManifoldPoint& pt = m->getContactPoint(p.point);
      Event e;
      e.trigger = p.a->isTrigger() || p.b->isTrigger();
      e.dead = false;
      e.a = ColliderOf(m->getBody0());
      e.b = ColliderOf(m->getBody1());
      e.point = (FromBt(pt.getPositionWorldOnA()) + FromBt(pt.getPositionWorldOnB())) * 0.5f;
      e.normalOnB = FromBt(pt.m_normalWorldOnB);
      e.velocityA = VelocityBefore(e.a);
      e.velocityB = VelocityBefore(e.b);
      events.push_back(e);
    }
    touching.swap(scan);
  }
};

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
  if (!s.object) s.object = std::make_unique<btCollisionObject>();
  btCollisionObject& o = *s.object;
  o.setCollisionShape(s.shape.get());
  o.setUserPointer(&c);
  int cf = btCollisionObject::CF_STATIC_OBJECT;
  if (c.isTrigger()) cf |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  o.setCollisionFlags(cf);
  o.setFriction(c.friction());
  o.setRestitution(c.bounciness());
  // Static shapes never wake anything themselves; the world re-places them.
  o.forceActivationState(ISLAND_SLEEPING);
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

// ---- [Step] ------------------------------------------------------------------

void PhysicsWorld::Step(float dt) {
  Impl& w = *_impl;
  if (!(dt > 0)) return;
  ++w.stamp;

  // 1. Bodies: kinematic ones follow their transforms; dynamic ones moved by
  //    game code (or under a moved parent) continue from there; drag.
  //    A body that can touch nothing (debris on a layer that meets no other)
  //    flies outside Bullet's world, moved here: it costs next to nothing.
  float fastest = 0;
  for (Rigidbody* rb : w.bodies) {
    detail::BodyState& s = StateOf(*rb);
    if (!s.stamp.Matches(rb->transform())) w.PoseFromTransform(*rb);
    if (rb->isKinematic()) continue;
    const bool free = !s.collider || w.layerMatrix[rb->gameObject().layer()] == 0;
    if (free && s.inBullet) {
      w.LeaveBullet(*rb);
      if (s.collider) w.ForgetPairs(s.collider);
    } else if (!free && !s.inBullet) {
      w.EnterBullet(*rb);
    }
    btRigidBody& b = *s.body;
    b.setLinearVelocity(b.getLinearVelocity() * std::max(0.0f, 1 - rb->drag() * dt));
    b.setAngularVelocity(b.getAngularVelocity() * std::max(0.0f, 1 - rb->angularDrag() * dt));
    // Only continuous bodies ask for substeps; a discrete one (debris) may
    // pass a thin piece at high speed, as it would in any discrete engine.
    if (s.inBullet && rb->continuous()) fastest = std::max(fastest, b.getLinearVelocity().length());
  }

  // 2. Static colliders near a body are placed and kept in Bullet's world;
  //    the rest leave it, so the far tower costs nothing. Those that joined
  //    since the last step are measured again first: a tier is often made at
  //    the top and then moved down to its place.
  for (Collider* c : w.fresh) {
    if (!StateOf(*c).stamp.Matches(c->transform())) w.Measure(*c);
  }
  w.fresh.clear();
  w.FlushRefile();
  w.ComputeWindows(dt);
  w.KeepNearStatics();

  // 3. Substeps short enough that no body skips a thin piece or volume.
  const float travel = (fastest + glm::length(w.gravity) * dt) * dt;
  int substeps = static_cast<int>(std::ceil(travel / kMaxTravelPerSubstep));
  substeps = std::clamp(substeps, 1, kMaxSubsteps);
  const float h = dt / static_cast<float>(substeps);
  for (int i = 0; i < substeps; ++i) {
    for (Rigidbody* rb : w.bodies) {
      StateOf(*rb).preVelocity = FromBt(StateOf(*rb).body->getLinearVelocity());
    }
    w.world.stepSimulation(h, 0, h);
    w.ScanContacts();
  }
  w.lastSubsteps = substeps;

  // 4. The free bodies fly: gravity, then the whole step's motion.
  for (Rigidbody* rb : w.bodies) {
    detail::BodyState& s = StateOf(*rb);
    if (s.inBullet || rb->isKinematic()) continue;
    btRigidBody& b = *s.body;
    b.setLinearVelocity(b.getLinearVelocity() + b.getGravity() * dt * b.getLinearFactor());
    btTransform next;
    btTransformUtil::integrateTransform(b.getWorldTransform(), b.getLinearVelocity(),
                                        b.getAngularVelocity(), dt, next);
    b.setCenterOfMassTransform(next);
  }

  // 5. Dynamic bodies write their poses back to their transforms.
  for (Rigidbody* rb : w.bodies) {
    if (!rb->isKinematic()) w.WriteBack(*rb);
  }
}

// ---- [Events] ----------------------------------------------------------------

namespace {

void SendCollision(Object& to, const Collision& collision) {
  const auto& components = to.components();
  for (size_t i = 0; i < components.size(); ++i) components[i]->OnCollisionEnter(collision);
}

void SendTrigger(Object& to, Collider& other) {
  const auto& components = to.components();
  for (size_t i = 0; i < components.size(); ++i) components[i]->OnTriggerEnter(other);
}

}  // namespace

void PhysicsWorld::DeliverEvents() {
  Impl& w = *_impl;
  // A handler may take colliders out of the world, which marks their events
  // dead; no handler can add events (only a step does).
  for (size_t i = 0; i < w.events.size(); ++i) {
    if (w.events[i].dead) continue;
    const Impl::Event e = w.events[i];
    if (e.trigger) {
      SendTrigger(e.a->touchedObject(), *e.b);
      if (!w.events[i].dead) SendTrigger(e.b->touchedObject(), *e.a);
      continue;
    }
    Collision seenByA;
    seenByA.collider = e.b;
    seenByA.gameObject = &e.b->touchedObject();
    seenByA.rigidbody = e.b->attachedRigidbody();
    seenByA.point = e.point;
    seenByA.normal = e.normalOnB;
    seenByA.relativeVelocity = e.velocityB - e.velocityA;
    Collision seenByB;
    seenByB.collider = e.a;
    seenByB.gameObject = &e.a->touchedObject();
    seenByB.rigidbody = e.a->attachedRigidbody();
    seenByB.point = e.point;
    seenByB.normal = -e.normalOnB;
    seenByB.relativeVelocity = e.velocityA - e.velocityB;
    SendCollision(e.a->touchedObject(), seenByA);
    if (!w.events[i].dead) SendCollision(e.b->touchedObject(), seenByB);
  }
  w.events.clear();
}

// ---- [Queries] ---------------------------------------------------------------

namespace {

bool Wanted(const Collider* c, uint32_t layerMask, bool includeTriggers) {
  if (!c) return false;
  if (c->isTrigger() && !includeTriggers) return false;
  return (layerMask >> c->gameObject().layer()) & 1u;
}

struct OverlapCallback final : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* query;
  uint32_t mask;
  bool triggers;
  std::vector<Collider*>* out;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return Wanted(ColliderOf(proxy), mask, triggers);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    if (cp.getDistance() > 0) return 0;
    const btCollisionObject* other =
        w0->getCollisionObject() == query ? w1->getCollisionObject() : w0->getCollisionObject();
    Collider* c = ColliderOf(other);
    if (c && std::find(out->begin(), out->end(), c) == out->end()) out->push_back(c);
    return 0;
  }
};

struct RayCallback final : btCollisionWorld::ClosestRayResultCallback {
  RayCallback(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}
  uint32_t mask = 0;
  bool triggers = false;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return Wanted(ColliderOf(proxy), mask, triggers);
  }
};

}  // namespace

int PhysicsWorld::OverlapSphere(const Vector3& center, float radius, uint32_t layerMask,
                                std::vector<Collider*>& out, bool includeTriggers) {
  Impl& w = *_impl;
  out.clear();
  if (!(radius > 0)) return 0;
  w.KeepInBox({center - Vector3{radius}, center + Vector3{radius}});
  w.FlushRefile();
  w.querySphere.setUnscaledRadius(radius);
  w.queryObject.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  OverlapCallback cb;
  cb.query = &w.queryObject;
  cb.mask = layerMask;
  cb.triggers = includeTriggers;
  cb.out = &out;
  w.world.contactTest(&w.queryObject, cb);
  return static_cast<int>(out.size());
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                           uint32_t layerMask, RaycastHit& hit, bool includeTriggers) {
  Impl& w = *_impl;
  const Vector3 dir = math::Normalized(direction);
  if (dir == Vector3{0} || !(maxDistance > 0)) return false;
  const Vector3 to = origin + dir * maxDistance;
  w.KeepInBox({glm::min(origin, to), glm::max(origin, to)});
  w.FlushRefile();
  RayCallback cb(ToBt(origin), ToBt(to));
  cb.mask = layerMask;
  cb.triggers = includeTriggers;
  w.world.rayTest(ToBt(origin), ToBt(to), cb);
  if (!cb.hasHit()) return false;
  hit.collider = ColliderOf(cb.m_collisionObject);
  hit.gameObject = hit.collider ? &hit.collider->touchedObject() : nullptr;
  hit.point = FromBt(cb.m_hitPointWorld);
  hit.normal = FromBt(cb.m_hitNormalWorld);
  hit.distance = cb.m_closestHitFraction * maxDistance;
  return true;
}

int PhysicsWorld::objectsInWorld() const { return _impl->world.getNumCollisionObjects(); }

int PhysicsWorld::objectsRegistered() const {
  return static_cast<int>(_impl->statics.size() + _impl->bodies.size());
}

int PhysicsWorld::lastSubsteps() const { return _impl->lastSubsteps; }

int PhysicsWorld::pendingEvents() const {
  int n = 0;
  for (const auto& e : _impl->events) n += e.dead ? 0 : 1;
  return n;
}

}  // namespace engine
