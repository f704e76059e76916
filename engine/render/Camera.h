#pragma once
// The camera's own settings on a scene object: field of view, the eye's
// offset from the object, the point it looks at, and the clip planes. Data only: the renderer reads
// it to build its view and projection, and game code changes the field of
// view through it.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

/// What a camera on this object sees: field of view and eye placement.
class Camera : public ComponentT<Camera> {
 public:
  static constexpr const char* kTypeName = "Camera";

  /// Vertical field of view in degrees.
  float fieldOfView() const { return _fieldOfView; }
  /// Sets the vertical field of view in degrees.
  void SetFieldOfView(float degrees) { _fieldOfView = degrees; }
  /// Where the eye sits relative to the object, in world axes.
  const Vector3& eyeOffset() const { return _eyeOffset; }
  /// Moves the eye relative to the object.
  void SetEyeOffset(const Vector3& offset) { _eyeOffset = offset; }
  /// The point the eye looks at, relative to the object, in world axes.
  const Vector3& lookOffset() const { return _lookOffset; }
  /// Moves the point the eye looks at.
  void SetLookOffset(const Vector3& offset) { _lookOffset = offset; }
  /// Distance to the near clip plane.
  float nearClip() const { return _nearClip; }
  /// Distance to the far clip plane.
  float farClip() const { return _farClip; }
  /// Sets both clip plane distances.
  void SetClipPlanes(float nearClip, float farClip) {
    _nearClip = nearClip;
    _farClip = farClip;
  }

  /// The authored settings.
  void VisitFields(FieldVisitor& v) override {
    v.Field("fieldOfView", _fieldOfView);
    v.Field("eyeOffset", _eyeOffset);
    v.Field("lookAt", _lookOffset);
    v.Field("nearClip", _nearClip);
    v.Field("farClip", _farClip);
  }

 private:
  float _fieldOfView = 60;
  Vector3 _eyeOffset{0};
  Vector3 _lookOffset{0};
  float _nearClip = 0.1f;
  float _farClip = 100;
};

}  // namespace engine
