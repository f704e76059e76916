#include "engine/render/CameraView.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace engine {

CameraView CameraView::Of(const Camera& camera, const Transform& pose, int width, int height) {
  const Vector3 at = pose.position();
  return LookAt(at + camera.eyeOffset(), at + camera.lookOffset(), camera.fieldOfView(),
                camera.nearClip(), camera.farClip(), width, height);
}

CameraView CameraView::LookAt(const Vector3& eye, const Vector3& target, float fieldOfView,
                              float nearClip, float farClip, int width, int height) {
  CameraView v;
  v.eye = eye;
  v.target = target;
  v.width = std::max(width, 1);
  v.height = std::max(height, 1);
  Vector3 forward = math::Normalized(target - eye);
  if (forward == Vector3{0}) forward = math::kForward;
  // Looking straight up or down, "up" cannot be the world's up.
  const Vector3 up = std::abs(forward.y) > 0.999f ? math::kForward : math::kUp;
  // Left-handed look-at and projection: view space keeps x right, y up and
  // z forward, and the projection puts depth into clip w, which is what
  // OpenGL's clip space wants. No axis is flipped, so a world that winds its
  // outward faces clockwise shows them clockwise on screen.
  v.view = glm::lookAtLH(eye, eye + forward, up);
  const float aspect = static_cast<float>(v.width) / static_cast<float>(v.height);
  v.projection = glm::perspectiveLH_NO(fieldOfView * math::kDegToRad, aspect,
                                       std::max(nearClip, 1e-3f), std::max(farClip, nearClip + 1e-3f));
  v.viewProjection = v.projection * v.view;
  return v;
}

Vector3 CameraView::WorldToPixel(const Vector3& world) const {
  const glm::vec4 clip = viewProjection * glm::vec4(world, 1);
  if (clip.w <= 0) return {0, 0, -1};
  const Vector3 ndc = Vector3(clip) / clip.w;
  return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(width),
          (ndc.y * 0.5f + 0.5f) * static_cast<float>(height), ndc.z * 0.5f + 0.5f};
}

}  // namespace engine
