#pragma once
// Private to the physics layer: what the world keeps on each collider and
// body, and the conversions between the engine's and Bullet's vectors.

#include <cstdint>
#include <memory>

#include <btBulletDynamicsCommon.h>

#include "engine/core/BlockPool.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace engine {

class Collider;
class PhysicsWorld;
class Rigidbody;

namespace detail {

/// Makes Bullet take its memory from the block pool. Runs while the program
/// starts (PhysicsWorld.cpp), before Bullet has made anything: a block from
/// elsewhere must never reach the pool.
void UseBlockPoolForBullet();
/// Room in the block pool for `count` more Bullet objects of `bytes` bytes.
void KeepBulletRoom(size_t bytes, size_t count);

inline btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }

/// The local versions of a transform and its parents, as last seen: a cheap
/// test of whether the world pose may have changed since.
struct ChainStamp {
  static constexpr int kMaxDepth = 8;
  const Transform* links[kMaxDepth] = {};
  unsigned versions[kMaxDepth] = {};
  int depth = -1;  // -1: never taken; a deeper chain never matches

  void Take(const Transform& t) {
    depth = 0;
    for (const Transform* p = &t; p; p = p->parent()) {
      if (depth == kMaxDepth) { depth = -1; return; }
      links[depth] = p;
      versions[depth] = p->version();
      ++depth;
    }
  }
  bool Matches(const Transform& t) const {
    if (depth < 0) return false;
    int i = 0;
    for (const Transform* p = &t; p; p = p->parent(), ++i) {
      if (i == depth || links[i] != p || versions[i] != p->version()) return false;
    }
    return i == depth;
  }
};

/// What the world keeps on a collider.
struct ColliderState {
  GYREL_POOLED_NEW  // made and ended with its collider, from the same pool
  PhysicsWorld* world = nullptr;              // registered with this world
  std::unique_ptr<btCollisionShape> shape;    // at unit scale; scaled by the world
  std::unique_ptr<btCollisionObject> object;  // the static shape, once first placed (none while a body's)
  Rigidbody* body = nullptr;                  // the body whose shape this is
  // Order of creation: contacts found in one step are reported in this
  // order, so a run does not depend on where the colliders lie in memory.
  uint64_t serial = 0;
  Vector3 scale{1};                           // the scale applied to the shape
  // A static collider's place in the world's lists.
  bool inBullet = false;
  int bucket = 0;          // height band it is filed under
  int bucketSlot = -1;     // index in that band
  int liveSlot = -1;       // index in the list of those inside Bullet's world
  int allSlot = -1;        // index in the list of all static colliders
  btTransform pose = btTransform::getIdentity();  // world pose as last measured
  bool placed = false;                            // Bullet has that pose
  Vector3 boundsMin{0}, boundsMax{0};             // world box as last measured
  float yMin = 0, yMax = 0;                       // its height range
  unsigned touched = 0;      // the step that last kept it in Bullet's world
  ChainStamp stamp;
};

/// What the world keeps on a rigid body.
struct BodyState {
  GYREL_POOLED_NEW  // made and ended with its body, from the same pool
  PhysicsWorld* world = nullptr;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btEmptyShape> emptyShape;  // the shape while no collider is attached
  Collider* collider = nullptr;
  bool inBullet = false;
  int slot = -1;            // index in the world's list of bodies
  Vector3 offset{0};        // the collider's centre, scaled, in the object's axes
  Vector3 preVelocity{0};   // velocity before the current substep
  ChainStamp stamp;
};

}  // namespace detail
}  // namespace engine
