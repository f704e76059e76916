// The physics world's step.

#include <LinearMath/btTransformUtil.h>

#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

using namespace detail;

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

int PhysicsWorld::lastSubsteps() const { return _impl->lastSubsteps; }

}  // namespace engine
