#pragma once
// What drawing one frame took: draw calls, the pieces they drew, the state
// changes between the scene's draws (pieces that share a material and a mesh
// are drawn together, and these show how well that works), and the
// renderers left out because the camera could not see them.

namespace engine {

/// Counters of the frame drawn last.
struct RenderStats {
  int drawCalls = 0;        ///< GL draw calls: scene, effects and HUD
  int sceneDrawCalls = 0;   ///< instanced draw calls of meshes and sprites
  int sceneInstances = 0;   ///< meshes and sprites those draw calls drew
  long sceneTriangles = 0;  ///< triangles of those meshes and sprites
  int materialChanges = 0;  ///< scene draws whose material differs from the draw before (the first counts)
  int meshChanges = 0;      ///< vertex arrays bound for scene draws
  int culled = 0;           ///< renderers outside the camera's view
  int hudQuads = 0;         ///< rectangles and glyphs of the HUD
};

}  // namespace engine
