#pragma once
// A flat picture in the world (the end-of-tower marker, the tunnel backdrop):
// a rectangle in its object's local x–y plane, drawn in its tint without
// lighting. A colour in its property block wins over the tint.

#include <string>

#include "engine/render/Renderer.h"

namespace engine {

/// A tinted flat rectangle in the scene.
class SpriteRenderer : public ComponentT<SpriteRenderer, Renderer> {
 public:
  static constexpr const char* kTypeName = "SpriteRenderer";
  Kind kind() const override { return Kind::Sprite; }

  /// The tint.
  Color color{1, 1, 1, 1};
  /// The picture's name ("" for a plain rectangle).
  std::string sprite;
  /// Width and height in local units (x, y).
  Vector3 size{1, 1, 0};

  /// The colour drawn: the property block's "_Color" if set, else the tint.
  Color drawColor() const {
    if (const Color* own = propertyBlock().FindColor("_Color")) return *own;
    return color;
  }
  void VisitFields(FieldVisitor& v) override {
    v.Field("color", color);
    v.Field("sprite", sprite);
    v.Field("size", size);
    v.Field("visible", visible);
  }
};

}  // namespace engine
