#pragma once
// A sphere shape (the ball). The object's largest scale factor scales the radius.

#include "engine/physics/Collider.h"

namespace engine {

/// A sphere of a given radius around the collider's centre.
class SphereCollider final : public ComponentT<SphereCollider, Collider> {
 public:
  static constexpr const char* kTypeName = "SphereCollider";

  /// Radius in local units.
  float radius() const { return _radius; }
  /// Changes the radius (rebuilds the shape in the world).
  void SetRadius(float radius);

  void VisitFields(FieldVisitor& v) override;

 protected:
  std::unique_ptr<btCollisionShape> MakeShape(bool movable) const override;

 private:
  float _radius = 0.5f;
};

}  // namespace engine
