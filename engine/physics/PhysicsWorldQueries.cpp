// The physics world's queries: sphere overlap and ray cast.

#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

using namespace detail;

// ---- [Queries] ---------------------------------------------------------------

namespace {

// A null collider is refused first, since the later tests read through it. Bit n of the mask
// stands for layer n: a mask of 8 admits layer 3 alone.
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

  // Replaces Bullet's own group and mask test, so the layer mask and the trigger flag decide
  // alone.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return Wanted(ColliderOf(proxy), mask, triggers);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    // A positive distance is a gap; surfaces that just meet, at 0, count as overlap.
    if (cp.getDistance() > 0) return 0;
    const btCollisionObject* other =
        w0->getCollisionObject() == query ? w1->getCollisionObject() : w0->getCollisionObject();
    Collider* c = ColliderOf(other);
    // One collider can yield several contact points, yet must be listed once.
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
  // Written this way round, the test refuses NaN as well as zero and negative radii.
  if (!(radius > 0)) return 0;
  // Static colliders far from the moving bodies are kept out of Bullet's world, so those in the
  // box must be brought in before the test can find them.
  w.KeepInBox({center - Vector3{radius}, center + Vector3{radius}});
  // Measuring may have queued colliders for another band; they move only now, because KeepInBox
  // walks the band lists themselves.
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
  // The fraction runs from 0 at the origin to 1 at the far end: 0.25 of a ray 20 long is 5.
  hit.distance = cb.m_closestHitFraction * maxDistance;
  return true;
}

}  // namespace engine
