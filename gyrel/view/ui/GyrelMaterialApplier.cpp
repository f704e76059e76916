#include "gyrel/view/ui/GyrelMaterialApplier.h"

#include "engine/app/Trace.h"

namespace gyrel {

void GyrelMaterialApplier::ApplyTheme(const ColorTheme& theme) {
  _painted = theme;
  ++_paintCount;
  engine::Trace::Get().Emit("theme_applied", {{"theme", theme.name}});
}

}  // namespace gyrel
