#pragma once
// A trail behind a moving object; while emitting it lays new segments, and
// drawn segments fade by themselves.

#include "engine/core/Component.h"

namespace engine {

/// A trail renderer's settings and state.
class TrailRenderer : public ComponentT<TrailRenderer> {
 public:
  static constexpr const char* kTypeName = "TrailRenderer";
  bool emitting = true;
  /// Seconds a segment takes to fade.
  float time = 0.3f;
  float width = 0.1f;
  Color color{1, 1, 1, 1};
  void VisitFields(FieldVisitor& v) override {
    v.Field("emitting", emitting);
    v.Field("time", time);
    v.Field("width", width);
    v.Field("color", color);
  }
};

}  // namespace engine
