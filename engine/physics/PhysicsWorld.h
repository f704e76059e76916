#pragma once
// The physics world of one scene, on Bullet. Each 0.02 s step it moves the
// dynamic bodies in as many substeps as their speed needs (so a fast ball
// neither passes through a thin piece nor skips a thin trigger volume), finds
// the contacts that started and the trigger volumes entered, and keeps them
// until DeliverEvents hands them to the components of both objects involved,
// never from inside Bullet's step.
//
// Static colliders (every tier piece is one) follow their object's world pose.
// Only those in a box around a moving body are kept in Bullet's world and
// re-placed each step, so a 2000-tier tower costs no more per step than a
// 50-tier one. A static collider is measured when it joins, again before the
// next step (a tier made at the top and moved down at once), whenever a body
// or a query comes near its height, and by a slow look round the far tower
// (4 a step); game code that moves a far piece a long way up or down the
// tower later is found by that look round only.
//
// Components find the world through their scene:
//   scene.SetService<engine::PhysicsWorld>(&world); frameLoop.SetPhysics(&world);

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/PhysicsStepper.h"
#include "engine/physics/Collision.h"

class btCollisionShape;
class btRigidBody;

namespace engine {

class Collider;
class Rigidbody;
namespace detail { struct ColliderState; struct BodyState; }

/// Bullet's world with the engine's bodies, colliders, events and queries.
class PhysicsWorld final : public PhysicsStepper {
 public:
  /// Every layer, for the queries' layer masks.
  static constexpr uint32_t kAllLayers = 0xffffffffu;
  /// No substep moves a body further than this (metres): less than the ball's
  /// radius, so a ball never passes a piece's top face in one substep, and
  /// less than a ball's diameter plus a thin trigger volume, so none is skipped.
  static constexpr float kMaxTravelPerSubstep = 0.1f;
  /// At most this many substeps in one step.
  static constexpr int kMaxSubsteps = 12;

  PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;
  ~PhysicsWorld() override;

  /// What the world will hold in play beyond what it holds now: more static
  /// colliders and moving bodies (`bodiesAtOnce` of them in Bullet's world
  /// at the same time), and, over a height range, at most `perBand` static
  /// colliders in any one metre of height.
  struct Room {
    size_t statics = 0;
    size_t bodies = 0;
    size_t bodiesAtOnce = 0;
    float yLow = 0;
    float yHigh = 0;
    size_t perBand = 0;
  };
  /// Makes room in the world's own lists for that much more, so bodies and
  /// colliders that join in play take nothing from the heap for them. Room
  /// already there is kept; room is never given back.
  void KeepRoom(const Room& room);

  /// Gravity in m/s² (default (0, −9.81, 0)).
  Vector3 gravity() const;
  void SetGravity(const Vector3& g);

  /// Whether bodies on layers a and b touch each other (default: all do).
  bool LayersCollide(int a, int b) const;
  /// Lets bodies on layers a and b touch each other, or not (both ways).
  void SetLayersCollide(int a, int b, bool collide);

  /// Advances the world by `dt` seconds of scaled time; events are buffered.
  void Step(float dt) override;
  /// Hands the buffered contact starts and trigger entries to the components
  /// of both sides, in the order they happened; events of a collider that has
  /// left the world since are dropped.
  void DeliverEvents() override;

  /// Every collider overlapping the sphere whose object is on a layer of
  /// `layerMask`, into `out` (cleared first); trigger volumes only when asked.
  /// Returns the count.
  int OverlapSphere(const Vector3& center, float radius, uint32_t layerMask,
                    std::vector<Collider*>& out, bool includeTriggers = false);
  /// The nearest collider on a layer of `layerMask` along the ray from
  /// `origin` in `direction` within `maxDistance`; trigger volumes only when asked.
  bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
               uint32_t layerMask, RaycastHit& hit, bool includeTriggers = false);

  /// Colliders and bodies currently inside Bullet's world (for tests and benchmarks).
  int objectsInWorld() const;
  /// Colliders and bodies registered with the world, near or far.
  int objectsRegistered() const;
  /// Substeps taken by the last Step.
  int lastSubsteps() const;
  /// Events waiting for DeliverEvents.
  int pendingEvents() const;

 private:
  struct Impl;
  // Called by the components as they join and leave.
  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  void RebuildCollider(Collider& c);
  void AddBody(Rigidbody& b);
  void RemoveBody(Rigidbody& b);
  void RebuildBody(Rigidbody& b);
  // The components' physics state, for the world's own helpers.
  static detail::ColliderState& StateOf(Collider& c);
  static detail::BodyState& StateOf(Rigidbody& b);
  static btRigidBody& BodyOf(Rigidbody& b);
  static std::unique_ptr<btCollisionShape> MakeShapeOf(const Collider& c, bool movable);

  std::unique_ptr<Impl> _impl;

  friend class Collider;
  friend class Rigidbody;
};

}  // namespace engine
