#pragma once
// A ribbon behind a moving object: while emitting it lays a new point each
// time the object has moved a little, and every point fades and narrows as
// it ages; a point older than `time` leaves the ribbon. When emitting stops
// the ribbon drawn so far fades by itself. The effects renderer advances it
// on scaled game time and draws it facing the camera. Deactivating its
// object clears it.

#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Renderer.h"

namespace engine {

/// One point of a trail, in world space.
struct TrailPoint {
  Vector3 position{0};
  /// Scaled seconds since the point was laid.
  float age = 0;
};

/// A list that a copied trail never inherits.
struct TrailPointList {
  std::vector<TrailPoint> items;
  TrailPointList() = default;
  TrailPointList(const TrailPointList&) {}
  TrailPointList& operator=(const TrailPointList&) { return *this; }
};

/// A trail renderer's settings and its points.
class TrailRenderer : public ComponentT<TrailRenderer, Renderer> {
 public:
  static constexpr const char* kTypeName = "TrailRenderer";
  Kind kind() const override { return Kind::Trail; }

  // --- Authored -------------------------------------------------------------
  bool emitting = true;
  /// Seconds a point takes to fade.
  float time = 0.3f;
  /// Width at the head, in world units; it narrows to `endWidth` × width.
  float width = 0.1f;
  float endWidth = 0;
  Color color{1, 1, 1, 1};
  /// A new point is laid once the object has moved this far from the last one.
  float minVertexDistance = 0.03f;
  /// At most this many points (the oldest go first).
  int maxPoints = 64;
  /// The most points a trail may keep.
  static constexpr int kMaxPoints = 4096;
  /// Adds light instead of covering what lies behind.
  bool additive = false;

  // --- Operations -------------------------------------------------------------
  /// Ages the points by `dt` scaled seconds, drops the spent ones and, while
  /// emitting, follows the object at world position `head`. Nothing happens
  /// for dt ≤ 0.
  void Advance(float dt, const Vector3& head);
  /// Removes every point.
  void Clear() { _points.items.clear(); }
  /// The points, oldest first.
  const std::vector<TrailPoint>& points() const { return _points.items; }

  // --- Life cycle ---------------------------------------------------------------
  void VisitFields(FieldVisitor& v) override;
  std::string CheckAuthored() const override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  TrailPointList _points;
};

}  // namespace engine
