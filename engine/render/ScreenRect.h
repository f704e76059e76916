#pragma once
// Where a HUD element sits on screen: a rectangle between two anchors given
// as fractions of the window (0,0 bottom left, 1,1 top right), so the HUD
// fits any window size. The Text and Image components on the same object are
// drawn inside it; an element without one is not drawn.

#include "engine/core/Component.h"
#include "engine/render/Renderer.h"

namespace engine {

/// A screen rectangle by anchors.
class ScreenRect : public ComponentT<ScreenRect> {
 public:
  static constexpr const char* kTypeName = "ScreenRect";

  /// Lower-left anchor (x, y as fractions of the window).
  Vector3 anchorMin{0, 0, 0};
  /// Upper-right anchor.
  Vector3 anchorMax{1, 1, 0};
  /// Drawn after rectangles of lower order (ties: scene order).
  int drawOrder = 0;

  void VisitFields(FieldVisitor& v) override {
    v.Field("anchorMin", anchorMin);
    v.Field("anchorMax", anchorMax);
    v.Field("drawOrder", drawOrder);
  }
  void OnEnable() override;
  void OnDisable() override;
  void OnMarkedForDestroy() override { OnDisable(); }
  void OnDestroy() override { OnDisable(); }

 private:
  ListSlot _slot;
  friend class RenderList;
};

}  // namespace engine
