#pragma once
// Draws the particle emitters and trails that the scene shows: each frame it
// moves them on in scaled game time (ParticleSimulation, TrailRenderer::
// Advance), builds their sprites and ribbons as camera-facing (or flat)
// quads, and draws them after the solid scene with depth testing but no
// depth writes, alpha-blended batches first and additive ones after, all
// with one premultiplied blending. The sprites' round, ring and square
// shapes come from the fragment shader, so no picture file is needed. Building is separate from drawing: Build needs no
// GL context, which lets tests read what would be drawn.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/CameraView.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlState.h"
#include "engine/render/ParticleSimulation.h"
#include "engine/render/RenderStats.h"

namespace engine {

class Renderer;
class ParticleEmitter;
class ProgramCache;
class TrailRenderer;

/// The effects pass of the GL renderer.
class EffectsRenderer {
 public:
  /// One corner of a sprite or ribbon.
  struct Vertex {
    Vector3 position;
    Vector2 uv;
    Color color;
  };
  /// A run of triangles drawn with one shape and one blending.
  struct Batch {
    int shape;  // ParticleEmitter::Shape, or kRibbon
    bool additive;
    int firstIndex;
    int indexCount;
  };
  /// The shape number of trail ribbons (soft across their width).
  static constexpr int kRibbon = 4;

  EffectsRenderer();
  EffectsRenderer(const EffectsRenderer&) = delete;
  EffectsRenderer& operator=(const EffectsRenderer&) = delete;
  ~EffectsRenderer();

  /// Compiles the shader and makes the buffers; false with `error` set.
  bool Init(std::string* error, ProgramCache* programs = nullptr);
  /// Sets GL through `state`, the record the other passes of the context
  /// share (by default a record of its own, forgotten at each draw).
  void UseState(GlState* state) { _gl = state ? state : &_ownState; }
  /// Forgets the effects collected for the previous frame.
  void BeginFrame() { _emitters.clear(); _trails.clear(); }
  /// Keeps `r` for this frame if it is an emitter or a trail; true if kept.
  bool Collect(Renderer& r);
  /// Adds scaled seconds for the effects to move on by at the next Build.
  void Advance(float dt) { _pendingSeconds += dt; }
  /// Moves the collected effects on by the time advanced since the last
  /// build and makes their triangles for `view`. Needs no GL context.
  void Build(const CameraView& view);
  /// Draws what Build made (needs the GL context of Init).
  void Draw(const CameraView& view, RenderStats& stats);
  /// Draws one small sprite in `view`, so the driver
  /// prepares the pass before the first frame that shows effects; what
  /// Build made is forgotten.
  void WarmUp(const CameraView& view);

  /// What the last Build made.
  const std::vector<Vertex>& vertices() const { return _vertices; }
  const std::vector<Batch>& batches() const { return _batches; }
  /// The simulation (its own random generator).
  ParticleSimulation& simulation() { return _simulation; }

 private:
  void AddEmitter(const ParticleEmitter& e, const Vector3& right, const Vector3& up,
                  const Vector3& forward);
  void AddTrail(const TrailRenderer& t, const Vector3& eye, const Vector3& right);
  void Quad(const Vector3& c, const Vector3& ax, const Vector3& ay, const Color& color);

  ParticleSimulation _simulation;
  std::vector<ParticleEmitter*> _emitters;
  std::vector<TrailRenderer*> _trails;
  std::vector<Vertex> _vertices;
  std::vector<uint32_t> _indices;
  std::vector<Batch> _batches;
  float _pendingSeconds = 0;

  // What the buffers hold now.
  std::vector<Vertex> _sentVertices;
  std::vector<uint32_t> _sentIndices;
  GlState _ownState;
  GlState* _gl = &_ownState;
  GlProgram _program;
  int _uViewProjection = -1, _uShape = -1, _uAdditive = -1;
  unsigned _vao = 0, _vbo = 0, _ibo = 0;
  size_t _vboBytes = 0, _iboBytes = 0;
};

}  // namespace engine
