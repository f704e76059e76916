#pragma once
// What a contact or a ray hit tells the components: the touched collider, the
// touched object and where it happened.

#include "engine/core/Math.h"

namespace engine {

class Collider;
class Object;
class Rigidbody;

/// The start of a contact with a solid collider, as one side sees it.
struct Collision {
  /// The touched collider (the other side's collider).
  Collider* collider = nullptr;
  /// The touched object: the object of the other side's rigid body, or the
  /// collider's own object when it belongs to none.
  Object* gameObject = nullptr;
  /// The other side's rigid body, if it has one.
  Rigidbody* rigidbody = nullptr;
  /// The first contact point of the contact, in world space.
  Vector3 point{0};
  /// The contact normal at that point, pointing from the other side towards this one.
  Vector3 normal{0};
  /// The other side's velocity minus this side's, just before the contact.
  Vector3 relativeVelocity{0};
};

/// The nearest collider that a ray met.
struct RaycastHit {
  /// The collider hit.
  Collider* collider = nullptr;
  /// Its touched object (rigid body's object or the collider's own).
  Object* gameObject = nullptr;
  /// The hit point in world space.
  Vector3 point{0};
  /// The surface normal there.
  Vector3 normal{0};
  /// Distance from the ray's origin.
  float distance = 0;
};

}  // namespace engine
