#pragma once
// What the physics world's files share and nobody else sees: the broad-phase
// groups and distances, and the world's own state on Bullet.

#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_map>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsState.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {
namespace detail {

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

inline Collider* ColliderOf(const btCollisionObject* o) {
  return o ? static_cast<Collider*>(o->getUserPointer()) : nullptr;
}

inline Collider* ColliderOf(const btBroadphaseProxy* p) {
  return ColliderOf(static_cast<const btCollisionObject*>(p->m_clientObject));
}

// Bullet's solver, with room kept from the start in the lists it fills each
// step: the bodies in contact and the contact points with their friction.
// Only the ball and what it touches meet in the solver (debris touches
// nothing but the tower), a handful of points a step; beyond the room
// kept, a list grows as before.
class RoomySolver : public btSequentialImpulseConstraintSolver {
 public:
  static constexpr int kBodiesKept = 16;
  static constexpr int kContactsKept = 64;
  RoomySolver() {
    m_tmpSolverBodyPool.reserve(kBodiesKept);
    m_tmpSolverContactConstraintPool.reserve(kContactsKept);
    m_tmpSolverContactFrictionConstraintPool.reserve(kContactsKept);
    m_orderTmpConstraintPool.reserve(kContactsKept);
    m_orderFrictionConstraintPool.reserve(kContactsKept);
  }
};

inline bool Overlaps(float aLo, float aHi, float bLo, float bHi) {
  return aLo <= bHi && bLo <= aHi;
}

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

}  // namespace detail

struct PhysicsWorld::Impl {
  static uint64_t Serial(const Collider* c) { return StateOf(const_cast<Collider&>(*c)).serial; }
  struct Pair {
    Collider* a;
    Collider* b;
    uint64_t serialA;  // Serial(a) < Serial(b), read once when the pair is found
    uint64_t serialB;
    int manifold;
    int point;
    // By creation order, never by address (see ColliderState::serial).
    bool operator<(const Pair& o) const {
      return serialA != o.serialA ? serialA < o.serialA : serialB < o.serialB;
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
  detail::LayerFilter filter{layerMatrix};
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
  detail::RoomySolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  Vector3 gravity{0, -9.81f, 0};

  std::vector<Collider*> statics;  // every static collider
  std::vector<Collider*> live;     // those inside Bullet's world
  // A band's list grows when pieces or debris move into it; from the block
  // pool, the room one band gave up serves the next.
  using Band = std::vector<Collider*, PoolAllocator<Collider*>>;
  std::unordered_map<int, Band> bands;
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

  Impl();

  // Static colliders: placing, height bands, keeping the near ones in Bullet.
  static int BandOf(const detail::ColliderState& s);
  static void ApplyScale(detail::ColliderState& s, const Vector3& scale);
  void Measure(Collider& c);
  // A static collider's Bullet object, made and set up the first time it
  // is placed: most of a tall tower never comes near a body.
  btCollisionObject& ObjectOf(Collider& c);
  static void SetUpObject(Collider& c);
  void Place(Collider& c);
  void File(Collider& c);
  void Unfile(Collider& c);
  void FlushRefile();
  void EnterBullet(Collider& c);
  void LeaveBullet(Collider& c);
  void Keep(Collider& c, const Box& box);
  void KeepInBox(const Box& box);
  bool NearAnyBody(const Vector3& min, const Vector3& max) const;
  void ComputeWindows(float dt);
  void KeepNearStatics();

  // Rigid bodies: setting up, following transforms, writing poses back.
  void PoseFromTransform(Rigidbody& rb);
  void UpdateMass(Rigidbody& rb);
  void SetUp(Rigidbody& rb);
  void EnterBullet(Rigidbody& rb);
  void LeaveBullet(Rigidbody& rb);
  void WriteBack(Rigidbody& rb);

  // Contacts found after a substep, kept as events until delivery.
  void ForgetPairs(const Collider* c);
  void DropEvents(const Collider* c);
  static bool Moves(const btCollisionObject* o);
  Vector3 VelocityBefore(const Collider* c) const;
  void ScanContacts();
};

}  // namespace engine
