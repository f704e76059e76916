/*
 * Works out world poses by walking up the parent chain, and turns world-space setters back into
 * local values. The local pose is the source of truth: each change to it raises the version, which
 * localToWorldMatrix compares to decide whether its kept matrix still holds, while position,
 * rotation and lossyScale are computed anew on each call. The walks end at a null parent, so a
 * transform must never be put under its own descendant.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <atomic>
#include <cassert>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Object.h"

namespace engine {

Vector3 Transform::position() const {
  if (!_parent) return _localPosition;
  return _parent->TransformPoint(_localPosition);
}

void Transform::SetPosition(const Vector3& world) {
  SetLocalPosition(_parent ? _parent->InverseTransformPoint(world) : world);
}

Quaternion Transform::rotation() const {
  Quaternion q = _localRotation;
  for (const Transform* p = _parent; p; p = p->_parent) q = p->_localRotation * q;
  return q;
}

void Transform::SetRotation(const Quaternion& world) {
  // World rotation is parent times local, so the parent's inverse goes on the left.
  SetLocalRotation(_parent ? glm::inverse(_parent->rotation()) * world : world);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  SetPosition(p);
  SetRotation(q);
}

Vector3 Transform::lossyScale() const {
  Vector3 s = _localScale;
  // Multiplies axis by axis and ignores rotation: under a parent scaled (2, 1, 1), a child turned
  // 90 degrees about z still reports 2 on x, though its x axis runs along the parent's unscaled y.
  for (const Transform* p = _parent; p; p = p->_parent) s *= p->_localScale;
  return s;
}

const Matrix4& Transform::localToWorldMatrix() const {
  // Stamps come from one counter shared by all transforms (the loading
  // thread makes matrices too).
  static std::atomic<uint64_t> stamps{0};
  // This call must come before the parent's stamp is read: it brings the parent's matrix up to
  // date and, if anything above moved, gives it a new stamp.
  const Matrix4* parentWorld = _parent ? &_parent->localToWorldMatrix() : nullptr;
  const uint64_t parentStamp = _parent ? _parent->_worldStamp : 0;
  if (_worldStamp != 0 && _worldVersion == _version && _worldParent == _parent && _worldParentStamp == parentStamp) {
    return _world;
  }
  const Matrix4 m = glm::translate(Matrix4(1), _localPosition) * glm::mat4_cast(_localRotation) *
                    glm::scale(Matrix4(1), _localScale);
  _world = parentWorld ? *parentWorld * m : m;
  _worldVersion = _version;
  _worldParent = _parent;
  _worldParentStamp = parentStamp;
  // The added 1 keeps 0 free to mean that no matrix is kept.
  _worldStamp = stamps.fetch_add(1, std::memory_order_relaxed) + 1;
  return _world;
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
  // Scale, then rotate, then move: with scale 2, a quarter turn about z and position (5, 0, 0),
  // the point (1, 0, 0) becomes (2, 0, 0), (0, 2, 0) and finally (5, 2, 0).
  Vector3 p = _localPosition + _localRotation * (_localScale * local);
  return _parent ? _parent->TransformPoint(p) : p;
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
  const Vector3 inParent = _parent ? _parent->InverseTransformPoint(world) : world;
  const Vector3 unrotated = glm::inverse(_localRotation) * (inParent - _localPosition);
  // An axis of scale 0 has lost its coordinate, so it comes back as 0 instead of infinity or NaN.
  auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
  return {safeDiv(unrotated.x, _localScale.x), safeDiv(unrotated.y, _localScale.y),
          safeDiv(unrotated.z, _localScale.z)};
}

void Transform::Rotate(const Vector3& axis, float degrees, bool worldSpace) {
  const Quaternion turn = math::AngleAxis(degrees, axis);
  if (worldSpace) {
    SetRotation(turn * rotation());
  } else {
    SetLocalRotation(_localRotation * turn);
  }
}

void Transform::SetParent(Transform* parent, bool keepWorldPose) {
  assert(parent != this && "a transform cannot be its own parent");
  if (parent == _parent) return;
  // The world pose is read before the links change, since it depends on the old parent.
  const Vector3 worldPos = position();
  const Quaternion worldRot = rotation();
  const Vector3 worldScale = lossyScale();
  if (_parent) {
    auto& siblings = _parent->_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  _parent = parent;
  if (_parent) _parent->_children.push_back(this);
  if (keepWorldPose) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    const Vector3 ps = _parent ? _parent->lossyScale() : Vector3{1};
    auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    SetLocalScale({safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y),
                   safeDiv(worldScale.z, ps.z)});
  }
  // Needed even when the local pose was left alone, because the new parent changes the world pose.
  Touch();
  _object->OnParentChanged();
}

Transform& Transform::GetChild(int index) const {
  assert(index >= 0 && index < childCount() && "child index out of range");
  return *_children[static_cast<size_t>(index)];
}

// Each part is matched against direct children only, and the first match is followed without
// backtracking. An empty path gives this transform itself.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (const Transform* c : cur->_children) {
      if (c->_object->name() == part) { next = c; break; }
    }
    if (!next) return nullptr;
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->_parent) t = t->_parent;
  return *t;
}

bool Transform::IsChildOf(const Transform& other) const {
  // The walk starts at this transform, so it counts as its own child.
  for (const Transform* t = this; t; t = t->_parent) {
    if (t == &other) return true;
  }
  return false;
}

}  // namespace engine
