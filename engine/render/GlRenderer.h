#pragma once
// Draws a frame with OpenGL 3.3 core (within what OpenGL ES 3.0 also has):
// the sky colour clears it, then every active mesh renderer is drawn once
// with simple directional and ambient light so the tiers read as solid,
// sprites on top, then the HUD. The view comes from the scene's main camera
// (the object tagged "MainCamera" and its Camera settings). Draws are sorted
// so renderers that share a material and mesh follow each other, and each
// such run is one instanced draw call (the pieces' matrices and colours go
// in an instance buffer), so a tall tower costs a few dozen draw calls, not
// one per piece. Needs a current GL context; knows no window.
//
// Index: GlRenderer.cpp — Init, Render, Prepare (camera, culling, sort,
// effects), Submit (clear, draws, effects, HUD), UploadInstances, DrawList,
// the offscreen target for hidden windows, ReadPixels.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/CameraView.h"
#include "engine/render/EffectsRenderer.h"
#include "engine/render/FrameKey.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlState.h"
#include "engine/render/GpuMeshCache.h"
#include "engine/render/HudRenderer.h"
#include "engine/render/RenderStats.h"

namespace engine {

class Scene;
class RenderList;
class MaterialLibrary;
class ProgramCache;

/// The GL scene and HUD renderer.
class GlRenderer {
 public:
  /// The material whose "_Color" clears the frame.
  static constexpr const char* kSkyMaterial = "Sky";

  GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;
  ~GlRenderer();

  /// Compiles the shaders and makes the buffers; the HUD's font comes from
  /// `font` (by default found and rasterised on the spot). False with
  /// `error` set.
  bool Init(std::string* error, const std::function<FontAtlas()>& font = HudRenderer::LoadFont);
  /// Keeps the linked programs in `cache` between runs (set before Init;
  /// null: always compile).
  void SetProgramCache(ProgramCache* cache) { _programCache = cache; }
  /// Draws into an offscreen target instead of the window's back buffer
  /// (a hidden window's back buffer holds nothing reliable).
  void SetOffscreen(bool offscreen) { _offscreen = offscreen; }
  /// Draws one frame of `scene` on a drawable of `width` × `height` pixels:
  /// Prepare, then Submit.
  void Render(const Scene& scene, const RenderList& list, const MaterialLibrary* materials,
              int width, int height);
  /// Prepares the frame and draws it only when it would look different
  /// from the frame drawn last, or when `redraw` asks for it (a screenshot
  /// is due, the window lost its picture). A still screen is then not drawn
  /// again and the window goes on showing it. True when drawn.
  bool RenderIfChanged(const Scene& scene, const RenderList& list, const MaterialLibrary* materials,
                       int width, int height, bool redraw);
  /// The first half of RenderIfChanged: prepares the frame and tells
  /// whether it must be drawn (Submit), as RenderIfChanged would have drawn it.
  bool PrepareIfChanged(const Scene& scene, const RenderList& list, const MaterialLibrary* materials,
                        int width, int height, bool redraw);
  /// The drawable size the prepared frame was laid out for.
  int preparedWidth() const { return _lastWidth; }
  int preparedHeight() const { return _lastHeight; }
  /// The drawable size of the frame submitted last (0 before the first).
  int submittedWidth() const { return _submittedWidth; }
  int submittedHeight() const { return _submittedHeight; }
  /// Sends the GL commands issued so far on to the GPU and has it start on
  /// them, without waiting for them.
  void Flush();
  /// The frame's work on the CPU: the camera, what is in sight, the draw
  /// order, the effects' particles and ribbons, the HUD's layout, and the
  /// frame's key. Issues no drawing (a mesh seen for the first time is
  /// uploaded).
  void Prepare(const Scene& scene, const RenderList& list, const MaterialLibrary* materials,
               int width, int height);
  /// Hands the prepared frame to GL: clear, the scene's instanced draws,
  /// the effects, the HUD of `list` (as Prepare laid it out).
  void Submit(const RenderList& list);
  /// The boot splash: a frame of the sky's colour (the "Sky" material of
  /// `materials`, else `defaultSky`) and nothing else, so a window shows the
  /// game's colour at once while the game's first frame is made.
  void DrawSplash(const MaterialLibrary* materials, int width, int height);
  /// Draws a small piece of each kind the first frame draws (solid meshes
  /// and sprites, the effects' blendings, the HUD) into the target of the
  /// frames and clears it again, so the driver prepares their pipelines
  /// (tens of milliseconds in a software renderer) while the game still
  /// loads, not in its first frame. See-through pieces, which the first
  /// frame does not show, follow in the second frame, before its clear.
  /// Shows nothing: no swap.
  void WarmUp(int width, int height);
  /// Whether the see-through pieces' pipeline still waits to be warmed.
  bool seeThroughLeft() const { return _seeThroughLeft; }
  /// The pixels of the frame drawn last, RGBA, bottom row first (before swap).
  bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const;

  /// The camera of the frame drawn last.
  const CameraView& view() const { return _view; }
  /// Frames that RenderIfChanged found unchanged and did not draw.
  long framesKept() const { return _framesKept; }
  /// What the frame drawn last took.
  const RenderStats& stats() const { return _stats; }
  /// The particle and trail pass (advance it by the scaled frame time).
  EffectsRenderer& effects() { return _effects; }
  /// GL's settings as the passes left them (one record for the scene, the
  /// effects and the HUD, which share the context).
  const GlState& glState() const { return _gl; }
  /// The colour used when the scene has no sky material.
  Color defaultSky{0.55f, 0.7f, 0.85f, 1};

 private:
  struct Draw {
    const void* material;  // sort key: draws of one material go together
    const GpuMesh* mesh;
    Color color;
    Matrix4 model;
    bool sprite;
    bool transparent;
    size_t order;  // place in this frame's list: the last sort key
    float depth;   // distance from the eye to the nearest of its bounds
  };
  // A stretch of draws that goes out as one instanced draw.
  struct Run {
    size_t first, end;
    float nearest;
    bool sprite;
  };
  // What the instance buffer holds for each draw, in draw order.
  struct Instance {
    Matrix4 model;
    glm::mat3 normal;
    Color color;
  };
  // Alpha below this is drawn blended.
  static constexpr float kOpaque = 0.999f;
  Color SkyOf(const MaterialLibrary* materials) const;
  FrameKey KeyOfPrepared() const;
  static bool SameRun(const Draw& a, const Draw& b);
  void OrderSolidRunsNearFirst();
  void DrawScene();
  void DrawSpecks(bool transparent);
  void WarmSeeThrough(int width, int height);
  void UploadInstances();
  void PointInstances(const GpuMesh& mesh, size_t first);
  // Whether draws can start at an instance of the buffer (desktop GL 4.2).
  static bool HasBaseInstance();
  void DrawList();
  void EnsureTarget(int width, int height);
  void BindTarget(int width, int height);

  GlState _gl;
  GlProgram _lit;
  int _uViewProjection = -1, _uLightDir = -1, _uAmbient = -1, _uLit = -1, _uEye = -1, _uFogColor = -1,
      _uFogRange = -1;
  GpuMeshCache _meshes;
  GpuMesh _quad;
  HudRenderer _hud;
  EffectsRenderer _effects;
  std::vector<Draw> _draws;
  std::vector<Draw> _reordered;  // scratch for OrderSolidRunsNearFirst
  std::vector<Draw> _specks;     // the frame's draws while specks are drawn
  // The warm-up left the see-through pieces for the frame after the first.
  bool _seeThroughLeft = false;
  std::vector<Run> _runs;
  std::vector<Instance> _instances;
  unsigned _instanceBuffer = 0;
  size_t _instanceCapacity = 0;
  // Draws name their first instance; the per-instance attributes stay
  // pointed at the buffer's start.
  bool _baseInstance = false;
  CameraView _view;
  RenderStats _stats;
  Color _sky;
  bool _offscreen = false;
  ProgramCache* _programCache = nullptr;
  unsigned _fbo = 0, _colorBuffer = 0, _depthBuffer = 0;
  int _targetWidth = 0, _targetHeight = 0;
  int _lastWidth = 0, _lastHeight = 0;
  long _frames = 0;
  // What the prepared frame and the frame drawn last show.
  FrameKey _preparedKey, _drawnKey;
  bool _hasDrawn = false;
  int _submittedWidth = 0, _submittedHeight = 0;
  // The fence of the last Flush (a GLsync).
  void* _fence = nullptr;
  long _framesKept = 0;
};

}  // namespace engine
