#include "gyrel/view/PlayFocus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraView.h"

namespace gyrel {

namespace {
// The camera moves after the tower's frame step (it follows the ball in the
// late step) and shakes by up to a metre or so: a part this close outside
// the view may be on screen by the time the frame is drawn.
constexpr float kSightMargin = 3.0f;
// The drawable's shape when nothing reports one (a portrait phone).
constexpr int kDefaultWidth = 540, kDefaultHeight = 960;
}  // namespace

bool PlayFocus::OutOfSight(engine::Scene& scene, const engine::Vector3& centre, float radius) {
  if (centre.y <= y + range && centre.y >= y - range) return false;
  if (_sightFrame != scene.time().frameCount()) LookThroughCamera(scene);
  if (!_hasSight) return true;
  const float reach = radius + kSightMargin;
  // Most of a tall tower lies above or below everything the view holds.
  if (centre.y - reach > _sightTop || centre.y + reach < _sightBottom) return true;
  for (const glm::vec4& p : _planes) {
    // Wholly on the outer side of one plane: out of the view.
    if (glm::dot(engine::Vector3(p), centre) + p.w < -reach) return true;
  }
  return false;
}

void PlayFocus::SightBand(engine::Scene& scene, float radius, float& low, float& high) {
  low = y - range;
  high = y + range;
  // The same look through the camera as OutOfSight takes this frame.
  if (_sightFrame != scene.time().frameCount()) LookThroughCamera(scene);
  if (!_hasSight) return;
  const float reach = radius + kSightMargin;
  low = std::min(low, _sightBottom - reach);
  high = std::max(high, _sightTop + reach);
}

void PlayFocus::LookThroughCamera(engine::Scene& scene) {
  _sightFrame = scene.time().frameCount();
  // The main camera lives as long as the scene; it is looked up once.
  if (!_camera) _camera = scene.FindWithTag("MainCamera");
  const engine::Camera* camera = _camera ? _camera->GetComponent<engine::Camera>() : nullptr;
  _hasSight = camera != nullptr;
  if (!_hasSight) return;
  int width = kDefaultWidth, height = kDefaultHeight;
  if (const auto* input = scene.GetService<engine::Input>()) {
    width = input->screenWidth();
    height = input->screenHeight();
  }
  const engine::Matrix4 m = engine::CameraView::Of(*camera, _camera->transform(), width, height).viewProjection;
  // The view's six planes from the rows of its matrix (inside: −w ≤ x, y, z ≤ w),
  // each scaled so that a point's signed distance to it is in metres.
  const glm::vec4 row[4] = {glm::vec4(m[0][0], m[1][0], m[2][0], m[3][0]), glm::vec4(m[0][1], m[1][1], m[2][1], m[3][1]),
                            glm::vec4(m[0][2], m[1][2], m[2][2], m[3][2]), glm::vec4(m[0][3], m[1][3], m[2][3], m[3][3])};
  for (int i = 0; i < 3; ++i) {
    _planes[2 * i] = row[3] + row[i];
    _planes[2 * i + 1] = row[3] - row[i];
  }
  for (glm::vec4& p : _planes) {
    const float length = glm::length(engine::Vector3(p));
    if (length > 0) p /= length;
  }
  // The heights the view spans: those of its eight corners.
  const engine::Matrix4 toWorld = glm::inverse(m);
  _sightBottom = std::numeric_limits<float>::max();
  _sightTop = std::numeric_limits<float>::lowest();
  for (int corner = 0; corner < 8; ++corner) {
    const glm::vec4 ndc((corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f, (corner & 4) ? 1.0f : -1.0f, 1.0f);
    const glm::vec4 world = toWorld * ndc;
    const float y = world.y / world.w;
    _sightBottom = std::min(_sightBottom, y);
    _sightTop = std::max(_sightTop, y);
  }
}

}  // namespace gyrel
