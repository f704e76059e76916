// The physics world: static colliders placed, filed in height bands, and
// only the ones near a moving body kept in Bullet's world.

#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

using namespace detail;

// ---- [Statics] ---------------------------------------------------------------

int PhysicsWorld::Impl::BandOf(const detail::ColliderState& s) {
  if (s.yMax - s.yMin > 2 * kTallHalfHeight) return kTallBand;
  return static_cast<int>(std::floor((s.yMin + s.yMax) * 0.5f / kBandHeight));
}

void PhysicsWorld::Impl::ApplyScale(detail::ColliderState& s, const Vector3& scale) {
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
void PhysicsWorld::Impl::Measure(Collider& c) {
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

btCollisionObject& PhysicsWorld::Impl::ObjectOf(Collider& c) {
  detail::ColliderState& s = StateOf(c);
  if (!s.object) {
    s.object = std::make_unique<btCollisionObject>();
    SetUpObject(c);
  }
  return *s.object;
}

void PhysicsWorld::Impl::SetUpObject(Collider& c) {
  detail::ColliderState& s = StateOf(c);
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
}

// Hands the measured pose to Bullet.
void PhysicsWorld::Impl::Place(Collider& c) {
  detail::ColliderState& s = StateOf(c);
  if (s.placed) return;
  btCollisionObject& o = ObjectOf(c);
  o.setWorldTransform(s.pose);
  o.setInterpolationWorldTransform(s.pose);
  if (s.inBullet) world.updateSingleAabb(&o);
  s.placed = true;
}

void PhysicsWorld::Impl::File(Collider& c) {
  detail::ColliderState& s = StateOf(c);
  s.bucket = BandOf(s);
  auto& band = bands[s.bucket];
  s.bucketSlot = static_cast<int>(band.size());
  band.push_back(&c);
}

void PhysicsWorld::Impl::Unfile(Collider& c) {
  detail::ColliderState& s = StateOf(c);
  if (s.bucketSlot < 0) return;
  auto& band = bands[s.bucket];
  Collider* last = band.back();
  band[static_cast<size_t>(s.bucketSlot)] = last;
  StateOf(*last).bucketSlot = s.bucketSlot;
  band.pop_back();
  s.bucketSlot = -1;
}

void PhysicsWorld::Impl::FlushRefile() {
  for (Collider* c : refile) {
    detail::ColliderState& s = StateOf(*c);
    if (s.bucketSlot < 0 || BandOf(s) == s.bucket) continue;
    Unfile(*c);
    File(*c);
  }
  refile.clear();
}

void PhysicsWorld::Impl::EnterBullet(Collider& c) {
  detail::ColliderState& s = StateOf(c);
  if (s.inBullet) return;
  Place(c);
  world.addCollisionObject(&ObjectOf(c), kGroupStatic, kMaskStatic);
  s.inBullet = true;
  s.liveSlot = static_cast<int>(live.size());
  live.push_back(&c);
}

void PhysicsWorld::Impl::LeaveBullet(Collider& c) {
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
void PhysicsWorld::Impl::Keep(Collider& c, const Box& box) {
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

void PhysicsWorld::Impl::KeepInBox(const Box& box) {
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

bool PhysicsWorld::Impl::NearAnyBody(const Vector3& min, const Vector3& max) const {
  for (const Box& w : windows) {
    if (Overlaps(min, max, w)) return true;
  }
  return false;
}

// The boxes around the moving bodies (grown by how far they can go this
// step, twice that for continuous bodies); boxes that meet in height are
// joined, with the layers their bodies can touch.
void PhysicsWorld::Impl::ComputeWindows(float dt) {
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

void PhysicsWorld::Impl::KeepNearStatics() {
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

}  // namespace engine
