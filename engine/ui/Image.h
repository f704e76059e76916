#pragma once
// An image widget: a picture, a tint and a fill amount.

#include <string>

#include "engine/core/Component.h"

namespace engine {

/// A picture on screen, tinted, possibly filled only in part (bars, countdowns).
class Image : public ComponentT<Image> {
 public:
  static constexpr const char* kTypeName = "Image";
  /// How a fill amount below 1 shows.
  enum class Fill { Horizontal, Radial };

  /// Fill amount, clamped to 0…1.
  float fillAmount() const { return _fillAmount; }
  void SetFillAmount(float f) { _fillAmount = f < 0 ? 0 : (f > 1 ? 1 : f); }
  /// The fill's shape: "horizontal" grows from the left edge, "radial" sweeps
  /// clockwise from the top (a countdown ring).
  Fill fill() const { return fillMethod == "radial" ? Fill::Radial : Fill::Horizontal; }

  void VisitFields(FieldVisitor& v) override {
    v.Field("color", color);
    v.Field("sprite", sprite);
    v.Field("fillAmount", _fillAmount);
    v.Field("fillMethod", fillMethod);
    v.Field("corner", corner);
    v.Field("preserveAspect", preserveAspect);
    v.Field("raycastTarget", raycastTarget);
  }
  std::string CheckAuthored() const override {
    if (fillMethod != "horizontal" && fillMethod != "radial") {
      return "an Image's fillMethod is \"horizontal\" or \"radial\", not \"" + fillMethod + "\"";
    }
    if (corner < 0) return "an Image's corner cannot be negative";
    return {};
  }

  /// The tint.
  Color color{1, 1, 1, 1};
  /// The picture's name in the icon atlas ("" for a plain rectangle).
  std::string sprite;
  /// "horizontal" or "radial".
  std::string fillMethod = "horizontal";
  /// For pictures that stretch (panels, pills): the size of their rounded
  /// corners on screen, in UI units; 0 stretches the whole picture.
  float corner = 0;
  /// Draws the picture square, centred, however the rectangle is shaped.
  bool preserveAspect = false;
  /// Takes presses over it: nothing under it is pressed (a dimming overlay).
  bool raycastTarget = false;

 private:
  float _fillAmount = 1;
};

}  // namespace engine
