#include "gyrel/view/ui/GyrelMaterialApplier.h"

#include "engine/app/Trace.h"
#include "engine/core/Scene.h"
#include "engine/render/MaterialLibrary.h"

namespace gyrel {

void GyrelMaterialApplier::ApplyTheme(const ColorTheme& theme) {
  _painted = theme;
  ++_paintCount;
  // The shared materials of the scene's renderers, when it draws: every
  // piece that uses one changes colour at once, built tiers included.
  if (auto* materials = scene().GetService<engine::MaterialLibrary>()) {
    materials->SetColor(kWallMaterial, theme.wallColor);
    materials->SetColor(kObstacleMaterial, theme.obstacleColor);
    materials->SetColor(kBreakableMaterial, theme.breakableColor);
    materials->SetColor(kBoostMaterial, theme.boostColor);
    materials->SetColor(kTunnelMaterial, theme.tunnelColor);
    materials->SetColor(kEndMaterial, theme.tunnelColor);
    materials->SetColor(kRingMaterial, theme.wallColor);
    materials->SetColor(kSkyMaterial, theme.backgroundColor);
  }
  engine::Trace::Get().Emit("theme_applied", [&] { return engine::Trace::Fields{{"theme", theme.name}}; });
}

}  // namespace gyrel
