#pragma once
// Paints a colour theme on the shared materials of the tower and the sky.
// The colours painted last are kept here; the renderer's shared materials
// read them.

#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace gyrel {

/// A colour theme: one colour per kind of block, the tunnel and the sky.
struct ColorTheme {
  std::string name;
  engine::Color wallColor, obstacleColor, breakableColor, boostColor, tunnelColor, backgroundColor;
};

/// The theme applier.
class GyrelMaterialApplier : public engine::ComponentT<GyrelMaterialApplier> {
 public:
  static constexpr const char* kTypeName = "GyrelMaterialApplier";
  /// The shared materials a theme paints (names in the scene's MaterialLibrary).
  static constexpr const char* kWallMaterial = "Wall";
  static constexpr const char* kObstacleMaterial = "Obstacle";
  static constexpr const char* kBreakableMaterial = "Breakable";
  static constexpr const char* kBoostMaterial = "Boost";
  static constexpr const char* kTunnelMaterial = "Tunnel";
  static constexpr const char* kEndMaterial = "End";
  static constexpr const char* kRingMaterial = "Ring";
  static constexpr const char* kSkyMaterial = "Sky";

  std::vector<ColorTheme> themes;
  int index = 0;

  /// Paints `theme`.
  void ApplyTheme(const ColorTheme& theme);
  /// Paints themes[index] (an authoring aid).
  void ApplyTheme() { ApplyTheme(themes[static_cast<size_t>(index)]); }
  /// The colours painted last.
  const ColorTheme& painted() const { return _painted; }
  /// How many times a theme was painted.
  int paintCount() const { return _paintCount; }

  void VisitFields(engine::FieldVisitor& v) override { v.Field("index", index); }

 private:
  ColorTheme _painted;
  int _paintCount = 0;
};

}  // namespace gyrel
