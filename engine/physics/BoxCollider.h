#pragma once
// A box shape (trigger volumes, the end object, simple blocks).

#include "engine/physics/Collider.h"

namespace engine {

/// A box of a given full size around the collider's centre, in local axes.
class BoxCollider final : public ComponentT<BoxCollider, Collider> {
 public:
  static constexpr const char* kTypeName = "BoxCollider";

  /// Full size in local units.
  const Vector3& size() const { return _size; }
  /// Changes the size (rebuilds the shape in the world).
  void SetSize(const Vector3& size);

  void VisitFields(FieldVisitor& v) override;

 protected:
  std::unique_ptr<btCollisionShape> MakeShape(bool movable) const override;

 private:
  Vector3 _size{1, 1, 1};
};

}  // namespace engine
