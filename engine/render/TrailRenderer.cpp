#include "engine/render/TrailRenderer.h"

#include <algorithm>

namespace engine {

void TrailRenderer::VisitFields(FieldVisitor& v) {
  v.Field("emitting", emitting);
  v.Field("time", time);
  v.Field("width", width);
  v.Field("endWidth", endWidth);
  v.Field("color", color);
  v.Field("minVertexDistance", minVertexDistance);
  v.Field("maxPoints", maxPoints);
  v.Field("additive", additive);
  v.Field("visible", visible);
}

std::string TrailRenderer::CheckAuthored() const {
  if (maxPoints > kMaxPoints) return "TrailRenderer maxPoints must be at most " + std::to_string(kMaxPoints);
  return {};
}

void TrailRenderer::Awake() { _points.items.reserve(static_cast<size_t>(std::max(maxPoints, 2))); }

void TrailRenderer::OnEnable() {
  Renderer::OnEnable();
  Clear();
}

void TrailRenderer::OnDisable() {
  Renderer::OnDisable();
  Clear();
}

void TrailRenderer::Advance(float dt, const Vector3& head) {
  if (dt <= 0) return;
  std::vector<TrailPoint>& ps = _points.items;
  for (TrailPoint& p : ps) p.age += dt;
  // Oldest first: the spent points are at the front.
  size_t spent = 0;
  while (spent < ps.size() && ps[spent].age >= time) ++spent;
  ps.erase(ps.begin(), ps.begin() + static_cast<std::ptrdiff_t>(spent));
  if (!emitting) return;

  // The newest point rides with the object so the ribbon stays attached to
  // it; once the object is far enough from the point laid before, the
  // riding point stays where it is and a new one takes over.
  const size_t cap = static_cast<size_t>(std::max(maxPoints, 2));
  const bool lay = ps.size() < 2 || glm::length(head - ps[ps.size() - 2].position) >= minVertexDistance;
  if (lay) {
    if (ps.size() >= cap) ps.erase(ps.begin(), ps.begin() + static_cast<std::ptrdiff_t>(ps.size() - cap + 1));
    ps.push_back({head, 0});
  } else {
    ps.back().position = head;
    ps.back().age = 0;
  }
}

}  // namespace engine
