#pragma once
// What drawing one frame took: draw calls, colour changes between them, and
// the renderers left out because the camera could not see them.

namespace engine {

/// Counters of the frame drawn last.
struct RenderStats {
  int drawCalls = 0;      ///< GL draw calls, scene and HUD
  int colorChanges = 0;   ///< colour uniform changes between scene draws
  int culled = 0;         ///< renderers outside the camera's view
  int hudQuads = 0;       ///< rectangles and glyphs of the HUD
};

}  // namespace engine
