#pragma once
// A scene object's place in the world: local position, rotation and scale
// relative to its parent, the parent and the children.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/BlockPool.h"
#include "engine/core/Math.h"

namespace engine {

class Object;

/// Position, rotation and scale of one scene object within the hierarchy.
class Transform {
 public:
  explicit Transform(Object& owner) : _object(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  /// The object this transform belongs to.
  Object& object() const { return *_object; }

  // --- Local pose -------------------------------------------------------
  /// Position relative to the parent.
  const Vector3& localPosition() const { return _localPosition; }
  void SetLocalPosition(const Vector3& p) { _localPosition = p; Touch(); }
  /// Rotation relative to the parent.
  const Quaternion& localRotation() const { return _localRotation; }
  void SetLocalRotation(const Quaternion& q) { _localRotation = q; Touch(); }
  /// Scale relative to the parent.
  const Vector3& localScale() const { return _localScale; }
  void SetLocalScale(const Vector3& s) { _localScale = s; Touch(); }
  /// Local rotation as Euler angles in degrees.
  Vector3 localEulerAngles() const { return math::ToEuler(_localRotation); }
  void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(math::Euler(e)); }

  // --- World pose -------------------------------------------------------
  /// World position.
  Vector3 position() const;
  void SetPosition(const Vector3& world);
  /// World rotation.
  Quaternion rotation() const;
  void SetRotation(const Quaternion& world);
  /// World rotation as Euler angles in degrees.
  Vector3 eulerAngles() const { return math::ToEuler(rotation()); }
  void SetEulerAngles(const Vector3& e) { SetRotation(math::Euler(e)); }
  /// World position and rotation at once.
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
  /// The scale of the whole chain (exact without skew).
  Vector3 lossyScale() const;
  /// Local-to-world matrix. Kept between calls and made again only when
  /// this transform, its parent or an ancestor moved (the drawing asks for
  /// every shown piece's matrix each frame, and most pieces stand still
  /// relative to their tier).
  const Matrix4& localToWorldMatrix() const;
  /// A point in local space to world space.
  Vector3 TransformPoint(const Vector3& local) const;
  /// A world point to local space.
  Vector3 InverseTransformPoint(const Vector3& world) const;
  /// The object's up axis in world space.
  Vector3 up() const { return rotation() * math::kUp; }

  /// Turn by `degrees` about `axis` given in local space (Self) or world space.
  void Rotate(const Vector3& axis, float degrees, bool worldSpace = false);

  // --- Hierarchy --------------------------------------------------------
  Transform* parent() const { return _parent; }
  /// Moves under `parent` (nullptr: the scene root); with `keepWorldPose`
  /// the world position, rotation and (as far as possible) scale stay.
  void SetParent(Transform* parent, bool keepWorldPose = true);
  int childCount() const { return static_cast<int>(_children.size()); }
  Transform& GetChild(int index) const;
  /// The children's list lives in the block pool, as its object does.
  using ChildList = std::vector<Transform*, PoolAllocator<Transform*>>;
  const ChildList& children() const { return _children; }
  /// A descendant by name or by path of names separated by '/'.
  Transform* Find(std::string_view path) const;
  /// The topmost ancestor (itself when it has no parent).
  Transform& root();
  bool IsChildOf(const Transform& other) const;

  /// Counts every change of this transform's local pose; physics uses it to
  /// notice moved bodies cheaply.
  unsigned version() const { return _version; }

 private:
  void Touch() { ++_version; }

  Object* _object;
  Transform* _parent = nullptr;
  ChildList _children;
  Vector3 _localPosition{0};
  Quaternion _localRotation{1, 0, 0, 0};
  Vector3 _localScale{1};
  unsigned _version = 0;

  // The kept local-to-world matrix and what it was made from: this
  // transform's version, its parent and the parent's matrix (by stamp). A
  // stamp names one making of one matrix, unique in the process, so a
  // parent that moved, or another transform that took its place in memory,
  // never passes for the one the matrix was made with. Stamp 0: none kept.
  mutable Matrix4 _world{1};
  mutable uint64_t _worldStamp = 0;
  mutable uint64_t _worldParentStamp = 0;
  mutable const Transform* _worldParent = nullptr;
  mutable unsigned _worldVersion = 0;

  friend class Scene;
};

}  // namespace engine
