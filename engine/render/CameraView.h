#pragma once
// The view and projection of a camera in a frame: where the eye is, what it
// looks at, and how world points land on the screen. The world is
// left-handed (x right, y up, z forward); the matrices map it straight to
// OpenGL's clip space, so nothing on screen is mirrored.

#include "engine/core/Math.h"

namespace engine {

class Camera;
class Transform;

/// One frame's camera matrices.
struct CameraView {
  Vector3 eye{0};
  Vector3 target{0, 0, 1};
  Matrix4 view{1};
  Matrix4 projection{1};
  Matrix4 viewProjection{1};
  int width = 1;
  int height = 1;

  /// The view of `camera` on the object `pose` for a drawable of that size.
  static CameraView Of(const Camera& camera, const Transform& pose, int width, int height);
  /// The view from `eye` to `target` with a vertical field of view in degrees.
  static CameraView LookAt(const Vector3& eye, const Vector3& target, float fieldOfView,
                           float nearClip, float farClip, int width, int height);

  /// Where a world point lands, in drawable pixels with the origin at the
  /// bottom left (as pointer positions are); z is the depth 0…1, and a point
  /// behind the eye gives z < 0.
  Vector3 WorldToPixel(const Vector3& world) const;
};

}  // namespace engine
