#pragma once
// Where a UI element sits on screen: a rect transform. Its rectangle lies
// between two anchors given as fractions of its parent's rectangle (the
// nearest ancestor with a ScreenRect, else the whole window; 0,0 bottom left,
// 1,1 top right), moved by two offsets and by its transform's local x and y,
// both in UI units. One UI unit is one pixel of the 540 × 960 portrait window
// the UI is authored for (one dp on a 160 dpi phone) and grows with the window
// by the smaller of the two ratios, so buttons anchored to a point keep their
// shape and size on any window, and a wide window only gains room at the
// sides. A phone turned on its side keeps the scale it has upright, so the
// layout authored upright no longer fits its height: an element may carry a
// placement of its own for that screen (the landscape anchors and offsets).
// The Text and Image components on the same object are drawn inside
// the rectangle; an element without one is not drawn and, if it holds a
// Button, cannot be pressed.

#include "engine/core/Component.h"
#include "engine/core/ListSlot.h"

namespace engine {

/// A rectangle in window pixels, origin at the bottom left.
struct PixelRect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
  float centreX() const { return (x0 + x1) * 0.5f; }
  float centreY() const { return (y0 + y1) * 0.5f; }
  /// Whether the point lies inside (edges included).
  bool Contains(float x, float y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

/// The window the UI is laid out on.
struct UiCanvas {
  /// The window size the UI is authored for.
  static constexpr float kReferenceWidth = 540, kReferenceHeight = 960;
  float width = kReferenceWidth, height = kReferenceHeight;
  /// Window pixels per UI unit.
  float scale = 1;
  /// A phone's screen on its side, laid out at its upright scale: elements
  /// with a landscape placement take it.
  bool landscape = false;
  /// The canvas of a window (drawable) of that many pixels. In the browser
  /// it is a phone's screen (ForPhone).
  static UiCanvas ForWindow(float width, float height);
  /// The canvas of a phone's screen: upright as a window's; on its side, at
  /// the scale its short side (the upright width) gives.
  static UiCanvas ForPhone(float width, float height);
  PixelRect rect() const { return {0, 0, width, height}; }
};

/// A screen rectangle by anchors and offsets.
class ScreenRect : public ComponentT<ScreenRect> {
 public:
  static constexpr const char* kTypeName = "ScreenRect";

  /// Lower-left anchor (x, y as fractions of the parent rectangle).
  Vector3 anchorMin{0, 0, 0};
  /// Upper-right anchor.
  Vector3 anchorMax{1, 1, 0};
  /// Added to the lower-left anchored corner, in UI units.
  Vector3 offsetMin{0, 0, 0};
  /// Added to the upper-right anchored corner, in UI units.
  Vector3 offsetMax{0, 0, 0};
  /// Drawn after rectangles of lower order (ties: scene order); the same
  /// order decides which of two overlapping buttons a press reaches.
  int drawOrder = 0;
  /// Whether the element has its own placement on a phone's screen on its
  /// side (the four fields below, read as the four above); without one it
  /// keeps the upright placement there too.
  bool landscape = false;
  Vector3 landscapeAnchorMin{0, 0, 0};
  Vector3 landscapeAnchorMax{1, 1, 0};
  Vector3 landscapeOffsetMin{0, 0, 0};
  Vector3 landscapeOffsetMax{0, 0, 0};

  void VisitFields(FieldVisitor& v) override {
    v.Field("anchorMin", anchorMin);
    v.Field("anchorMax", anchorMax);
    v.Field("offsetMin", offsetMin);
    v.Field("offsetMax", offsetMax);
    v.Field("drawOrder", drawOrder);
    v.Field("landscape", landscape);
    v.Field("landscapeAnchorMin", landscapeAnchorMin);
    v.Field("landscapeAnchorMax", landscapeAnchorMax);
    v.Field("landscapeOffsetMin", landscapeOffsetMin);
    v.Field("landscapeOffsetMax", landscapeOffsetMax);
  }
  void OnEnable() override;
  void OnDisable() override;
  void OnMarkedForDestroy() override { OnDisable(); }
  void OnDestroy() override { OnDisable(); }

  /// The rectangle inside a parent rectangle on `canvas`, in window pixels.
  PixelRect Place(const PixelRect& parent, const UiCanvas& canvas) const;
  /// The rectangle on `canvas`, through every ancestor's rectangle.
  PixelRect Layout(const UiCanvas& canvas) const;
  /// The nearest ancestor's rect transform (none: the rectangle lies in the window).
  const ScreenRect* ParentRect() const;
  /// Whether `a` is drawn before `b` (and so lies under it).
  static bool DrawsBefore(const ScreenRect& a, const ScreenRect& b);

 private:
  ListSlot _slot;
  friend class ScreenRectList;
};

}  // namespace engine
