#pragma once
// The base of the physics shapes on a scene object. A collider on an object
// with a rigid body is that body's shape; without one it is a static shape
// that follows its object's world pose (tier pieces under the turning tower).
// A trigger collider takes part in no contact and reports the bodies that
// enter it. Disabling the collider, deactivating or destroying its object
// takes it out of the physics world at once.

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class btCollisionShape;

namespace engine {

class PhysicsWorld;
class Rigidbody;
namespace detail { struct ColliderState; }

/// A physics shape on a scene object (the shape kinds derive from it).
class Collider : public Component {
 public:
  ~Collider() override;

  /// A trigger volume: no contact response, entries reported instead.
  bool isTrigger() const { return _isTrigger; }
  /// Makes the collider a trigger volume or a solid shape.
  void SetTrigger(bool trigger);
  /// The shape's centre in the object's local space.
  const Vector3& center() const { return _center; }
  /// Moves the shape's centre in local space.
  void SetCenter(const Vector3& center);
  /// Friction of the surface (0 slides, 1 grips).
  float friction() const { return _friction; }
  /// Bounciness of the surface (0 none, 1 keeps all speed).
  float bounciness() const { return _bounciness; }
  /// The rigid body whose shape this is, or nullptr for a static collider.
  Rigidbody* attachedRigidbody() const;
  /// The object a contact with this collider touches: the rigid body's object,
  /// or this collider's own.
  Object& touchedObject() const;
  /// Whether the collider is registered with a physics world (near or far).
  bool inWorld() const;
  /// World-space box around the shape as the physics world last saw it.
  void GetWorldBounds(Vector3& min, Vector3& max) const;

  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnMarkedForDestroy() override;

 protected:
  Collider();
  Collider(const Collider& other);
  /// Makes the shape at unit scale (the world applies the object's scale);
  /// `movable`: the shape of a rigid body, which a triangle mesh cannot be.
  virtual std::unique_ptr<btCollisionShape> MakeShape(bool movable) const = 0;
  /// Rebuilds the shape after a size change, if the collider is in the world.
  void ShapeChanged();

 private:
  bool _isTrigger = false;
  Vector3 _center{0};
  float _friction = 0.6f;
  float _bounciness = 0;
  std::unique_ptr<detail::ColliderState> _state;

  friend class PhysicsWorld;
  friend class Rigidbody;
};

}  // namespace engine
