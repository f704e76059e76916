#pragma once
// Sits on the root of a debris template. When the debris is created it
// records where each fragment's body starts; every time it becomes active it
// puts the fragments back there, stops them, and throws them outwards with
// one explosion impulse.

#include <vector>

#include "engine/core/BlockPool.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/wiring/View.h"

namespace engine {
class Object;
class Rigidbody;
}  // namespace engine

namespace gyrel {

/// The exploding debris root.
class FracturableObject : public engine::ComponentT<FracturableObject, engine::View> {
 public:
  static constexpr const char* kTypeName = "FracturableObject";

  /// The explosion reaches this far (metres); fragments beyond it stay put.
  static constexpr float kExplosionRadius = 5;

  FracturableObject() = default;
  // A copy takes the authored settings only; it collects its own bodies.
  FracturableObject(const FracturableObject& other);

  // --- Authored -------------------------------------------------------------
  /// The impulse strength.
  float explosionForce = 30;
  /// The upward modifier of the explosion.
  float extraUpwardForce = 0;
  /// The explosion point's offset from the debris root, in world axes.
  engine::Vector3 explosionCenter{0, -0.411f, 0};

  // --- Collected at creation ------------------------------------------------
  // In the block pool, as the debris itself is: breaking a piece in steady
  // play takes nothing from the heap.
  /// Every active rigid body on this object and below it.
  engine::PooledList<engine::Rigidbody*> rigidbodies;
  /// Each body's local position at creation.
  engine::PooledList<engine::Vector3> firstPositions;
  /// Each body's local rotation at creation.
  engine::PooledList<engine::Quaternion> firstRotations;

  int Order() const override;
  void VisitFields(engine::FieldVisitor& v) override;

  void Awake() override;
  void OnEnable() override;

 private:
  void Collect(const engine::Object& object);
};

}  // namespace gyrel
