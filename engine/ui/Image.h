#pragma once
// An image widget: a picture, a tint and a fill amount.

#include <string>

#include "engine/core/Component.h"

namespace engine {

/// A picture on screen, tinted, possibly filled only in part (bars, countdowns).
class Image : public ComponentT<Image> {
 public:
  static constexpr const char* kTypeName = "Image";
  /// Fill amount, clamped to 0…1.
  float fillAmount() const { return _fillAmount; }
  void SetFillAmount(float f) { _fillAmount = f < 0 ? 0 : (f > 1 ? 1 : f); }
  void VisitFields(FieldVisitor& v) override {
    v.Field("color", color);
    v.Field("sprite", sprite);
    v.Field("fillAmount", _fillAmount);
  }
  /// The tint.
  Color color{1, 1, 1, 1};
  /// The picture's name ("" for a plain rectangle).
  std::string sprite;

 private:
  float _fillAmount = 1;
};

}  // namespace engine
