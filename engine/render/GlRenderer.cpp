#include "engine/render/GlRenderer.h"

#include "engine/render/Gl.h"
#include <spdlog/spdlog.h>

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderList.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {

namespace {

// Lambert light from one direction plus ambient, with a little extra light
// from above so the tier tops stand out from their sides; far things fade
// into the sky, so the tower below dissolves instead of ending at a line.
// All of it is worked out at the corners: the pieces are flat faces and
// gently curved rims whose light barely changes across a triangle, and the
// fog grows slowly with distance, so each pixel only takes the blend of its
// corners' colours (the pixels are what a weak GPU pays for).
constexpr const char* kVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 aModel;
layout(location = 6) in mat3 aNormalMatrix;
layout(location = 9) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uLightDir;
uniform float uAmbient;
uniform float uLit;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 vColor;
void main() {
  vec4 world = aModel * vec4(aPosition, 1.0);
  vec3 n = normalize(aNormalMatrix * aNormal);
  float diffuse = max(dot(n, -uLightDir), 0.0);
  float sky = 0.5 + 0.5 * n.y;
  float light = uAmbient + (1.0 - uAmbient) * diffuse * 0.85 + 0.15 * sky;
  vec3 c = aColor.rgb * mix(1.0, light, uLit);
  float d = length(world.xyz - uEye);
  float fog = clamp((d - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
  vColor = vec4(mix(c, uFogColor, fog * fog), aColor.a);
  gl_Position = uViewProjection * world;
}
)";

constexpr const char* kFragment = R"(
in vec4 vColor;
out vec4 fragColor;
void main() {
  fragColor = vColor;
}
)";

// Light from above, a little from the camera's side of the tower.
const Vector3 kLightDir = glm::normalize(Vector3{0.45f, -1.0f, 0.3f});
constexpr float kAmbient = 0.42f;
constexpr float kFogStart = 14, kFogEnd = 42;

// Where the warm-up's specks are drawn from: two in front of them.
CameraView SpeckView(int width, int height) {
  return CameraView::LookAt({0, 0, -2}, {0, 0, 0}, 60, 0.1f, 100, width, height);
}

MeshData UnitQuad() {
  MeshData q;
  q.positions = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
  q.normals.assign(4, Vector3{0, 0, -1});
  q.indices = {0, 2, 1, 0, 3, 2};
  return q;
}

// The six planes of a view-projection (Gribb & Hartmann), normalised, made
// once a frame.
struct Frustum {
  glm::vec4 planes[6];
  explicit Frustum(const Matrix4& vp) {
    const glm::mat4 t = glm::transpose(vp);
    const glm::vec4 raw[6] = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (int i = 0; i < 6; ++i) planes[i] = raw[i] / glm::length(Vector3(raw[i]));
  }
  bool SphereVisible(const Vector3& c, float r) const {
    for (const glm::vec4& p : planes) {
      if (glm::dot(Vector3(p), c) + p.w < -r) return false;
    }
    return true;
  }
};

}  // namespace

GlRenderer::GlRenderer() {
  _draws.reserve(1024);
  _specks.reserve(2);
  _reordered.reserve(1024);
  _runs.reserve(64);
}

GlRenderer::~GlRenderer() {
  GpuMeshCache::Free(_quad);
  if (_instanceBuffer) glDeleteBuffers(1, &_instanceBuffer);
  if (_fbo) glDeleteFramebuffers(1, &_fbo);
  if (_colorBuffer) glDeleteRenderbuffers(1, &_colorBuffer);
  if (_depthBuffer) glDeleteRenderbuffers(1, &_depthBuffer);
  if (_fence) glDeleteSync(static_cast<GLsync>(_fence));
}

bool GlRenderer::Init(std::string* error, const std::function<FontAtlas()>& font) {
  if (!_lit.Build(kVertex, kFragment, error, _programCache)) return false;
  _uViewProjection = _lit.Uniform("uViewProjection");
  _uLightDir = _lit.Uniform("uLightDir");
  _uAmbient = _lit.Uniform("uAmbient");
  _uLit = _lit.Uniform("uLit");
  _uEye = _lit.Uniform("uEye");
  _uFogColor = _lit.Uniform("uFogColor");
  _uFogRange = _lit.Uniform("uFogRange");
  _quad = GpuMeshCache::Upload(UnitQuad());
  glGenBuffers(1, &_instanceBuffer);
  _baseInstance = HasBaseInstance();
  if (!_hud.Init(error, font, _programCache)) return false;
  if (!_effects.Init(error, _programCache)) return false;
  // The passes set GL through one record from here on; what the set-up did
  // is not known to it.
  _hud.UseState(&_gl);
  _effects.UseState(&_gl);
  _gl.Forget();
  spdlog::info("[render] {} on {}", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
               reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  return true;
}

void GlRenderer::EnsureTarget(int width, int height) {
  if (_fbo && width == _targetWidth && height == _targetHeight) return;
  if (!_fbo) {
    glGenFramebuffers(1, &_fbo);
    glGenRenderbuffers(1, &_colorBuffer);
    glGenRenderbuffers(1, &_depthBuffer);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, _colorBuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, _depthBuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _colorBuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthBuffer);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    spdlog::error("[render] the offscreen target of {}x{} is incomplete", width, height);
  }
  _targetWidth = width;
  _targetHeight = height;
}

void GlRenderer::Render(const Scene& scene, const RenderList& list,
                        const MaterialLibrary* materials, int width, int height) {
  Prepare(scene, list, materials, width, height);
  Submit(list);
}

void GlRenderer::Prepare(const Scene& scene, const RenderList& list, const MaterialLibrary* materials,
                         int width, int height) {
  _stats = {};
  _lastWidth = width = std::max(width, 1);
  _lastHeight = height = std::max(height, 1);
  _sky = SkyOf(materials);

  // The main camera: the object tagged "MainCamera" with its Camera.
  const Object* cameraObject = scene.FindWithTag("MainCamera");
  const Camera* camera = cameraObject ? cameraObject->GetComponent<Camera>() : nullptr;
  if (camera) {
    _view = CameraView::Of(*camera, cameraObject->transform(), width, height);
  } else {
    _view = CameraView::LookAt({0, 1, -10}, {0, 0, 0}, 60, 0.1f, 100, width, height);
  }

  // What to draw this frame; the list keeps its capacity between frames.
  _draws.clear();
  _effects.BeginFrame();
  const Frustum frustum(_view.viewProjection);
  for (Renderer* r : list.renderers()) {
    if (!r->visible || !r->enabled()) continue;
    if (_effects.Collect(*r)) continue;
    const Matrix4 model = r->transform().localToWorldMatrix();
    if (r->kind() == Renderer::Kind::Mesh) {
      const auto* mesh = static_cast<const MeshRenderer*>(r);
      if (!mesh->mesh() || mesh->mesh()->indices.empty()) continue;
      const GpuMesh& gpu = _meshes.Get(mesh->mesh());
      const Vector3 centre = Vector3(model * glm::vec4(gpu.centre, 1));
      const float scale = std::max({glm::length(Vector3(model[0])), glm::length(Vector3(model[1])),
                                    glm::length(Vector3(model[2]))});
      // Out of view, or so far that the fog has turned it wholly into sky.
      if (!frustum.SphereVisible(centre, gpu.radius * scale) ||
          glm::length(centre - _view.eye) - gpu.radius * scale > kFogEnd) {
        ++_stats.culled;
        continue;
      }
      const Color color = mesh->drawColor();
      const float depth = glm::length(centre - _view.eye) - gpu.radius * scale;
      _draws.push_back({mesh->sharedMaterial(), &gpu, color, model, false, color.a < kOpaque, _draws.size(), depth});
    } else if (r->kind() == Renderer::Kind::Sprite) {
      const auto* sprite = static_cast<const SpriteRenderer*>(r);
      const Matrix4 sized = model * glm::scale(Matrix4(1), Vector3{sprite->size.x, sprite->size.y, 1});
      const Color color = sprite->drawColor();
      const float depth = glm::length(Vector3(sized[3]) - _view.eye);
      _draws.push_back({nullptr, &_quad, color, sized, true, color.a < kOpaque, _draws.size(), depth});
    }
  }
  // Solid things first, then see-through ones; in each, meshes before
  // sprites, and pieces of one material and mesh side by side, so each run
  // of them is one instanced draw. Solid pieces go nearest first, within a
  // run and run by run, so what lies behind them fails the depth test
  // before it is shaded. See-through pieces keep the list's order within a
  // run, so those that overlap blend the same way whatever else is in sight.
  std::sort(_draws.begin(), _draws.end(), [](const Draw& a, const Draw& b) {
    if (a.transparent != b.transparent) return b.transparent;
    if (a.sprite != b.sprite) return b.sprite;
    if (a.material != b.material) return a.material < b.material;
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    if (!a.transparent && a.depth != b.depth) return a.depth < b.depth;
    return a.order < b.order;
  });
  OrderSolidRunsNearFirst();
  // Particles and trails, moved on by the scaled time advanced since the
  // last frame.
  _effects.Build(_view);
  _hud.Build(list, width, height);
  _preparedKey = KeyOfPrepared();
}

FrameKey GlRenderer::KeyOfPrepared() const {
  FrameKey key;
  key.AddValue(_lastWidth);
  key.AddValue(_lastHeight);
  key.AddValue(_offscreen);
  key.AddValue(_sky);
  key.AddValue(_view.viewProjection);
  key.AddValue(_view.eye);
  key.AddValue(_draws.size());
  for (const Draw& d : _draws) {
    key.AddValue(d.material);
    key.AddValue(d.mesh);
    key.AddValue(d.color);
    key.AddValue(d.model);
    key.AddValue(static_cast<int>(d.sprite) | static_cast<int>(d.transparent) << 1);
  }
  const auto& vertices = _effects.vertices();
  key.AddValue(vertices.size());
  key.Add(vertices.data(), vertices.size() * sizeof(EffectsRenderer::Vertex));
  for (const EffectsRenderer::Batch& b : _effects.batches()) {
    key.AddValue(b.shape);
    key.AddValue(static_cast<int>(b.additive));
    key.AddValue(b.firstIndex);
    key.AddValue(b.indexCount);
  }
  _hud.AddTo(key);
  return key;
}

bool GlRenderer::RenderIfChanged(const Scene& scene, const RenderList& list, const MaterialLibrary* materials,
                                 int width, int height, bool redraw) {
  if (!PrepareIfChanged(scene, list, materials, width, height, redraw)) return false;
  Submit(list);
  return true;
}

bool GlRenderer::PrepareIfChanged(const Scene& scene, const RenderList& list, const MaterialLibrary* materials,
                                  int width, int height, bool redraw) {
  Prepare(scene, list, materials, width, height);
  if (!redraw && _hasDrawn && _preparedKey == _drawnKey) {
    ++_framesKept;
    return false;
  }
  return true;
}

void GlRenderer::Flush() {
  // A fence makes the GL start on what it was given (a plain flush may only
  // pass the commands on, to be drawn when someone waits for the picture).
  if (_fence) glDeleteSync(static_cast<GLsync>(_fence));
  _fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  glFlush();
}

void GlRenderer::OrderSolidRunsNearFirst() {
  // The runs of solid pieces (each one material and mesh, nearest piece
  // first), ordered by their nearest piece; the rest stays where it is.
  _runs.clear();
  size_t solidEnd = 0;
  while (solidEnd < _draws.size() && !_draws[solidEnd].transparent) ++solidEnd;
  for (size_t first = 0; first < solidEnd;) {
    size_t end = first + 1;
    while (end < solidEnd && SameRun(_draws[first], _draws[end])) ++end;
    _runs.push_back({first, end, _draws[first].depth, _draws[first].sprite});
    first = end;
  }
  if (_runs.size() < 2) return;
  // Meshes stay before sprites: only runs of one kind trade places.
  std::stable_sort(_runs.begin(), _runs.end(), [](const Run& a, const Run& b) {
    if (a.sprite != b.sprite) return b.sprite;
    return a.nearest < b.nearest;
  });
  _reordered.clear();
  for (const Run& r : _runs) _reordered.insert(_reordered.end(), _draws.begin() + static_cast<long>(r.first),
                                               _draws.begin() + static_cast<long>(r.end));
  std::copy(_reordered.begin(), _reordered.end(), _draws.begin());
}

bool GlRenderer::SameRun(const Draw& a, const Draw& b) {
  return a.transparent == b.transparent && a.sprite == b.sprite && a.material == b.material && a.mesh == b.mesh;
}

Color GlRenderer::SkyOf(const MaterialLibrary* materials) const {
  const Material* skyMaterial = materials ? materials->Find(kSkyMaterial) : nullptr;
  return skyMaterial ? skyMaterial->color() : defaultSky;
}

void GlRenderer::DrawSplash(const MaterialLibrary* materials, int width, int height) {
  const Color sky = SkyOf(materials);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, std::max(width, 1), std::max(height, 1));
  glClearColor(sky.r, sky.g, sky.b, 1);
  glClear(GL_COLOR_BUFFER_BIT);
}

void GlRenderer::BindTarget(int width, int height) {
  if (_offscreen) {
    EnsureTarget(width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  glViewport(0, 0, width, height);
}

void GlRenderer::WarmUp(int width, int height) {
  _lastWidth = width = std::max(width, 1);
  _lastHeight = height = std::max(height, 1);
  _sky = defaultSky;
  _view = SpeckView(width, height);
  _draws.clear();
  BindTarget(width, height);
  _gl.SetDepthMask(true);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // What the first frame draws: solid pieces and sprites, the effects (the
  // ball's trail is there from the start) and the HUD.
  DrawSpecks(false);
  _effects.WarmUp(_view);
  _hud.WarmUp(width, height);
  glFinish();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  _hasDrawn = false;
  // See-through pieces wait for a frame after the first (WarmSeeThrough):
  // with empty shader caches their pipeline costs the software rasteriser
  // some 25 ms, which the first frame would wait for without drawing one.
  _seeThroughLeft = true;
}

void GlRenderer::WarmSeeThrough(int width, int height) {
  // Drawn into the frame's target before its clear wipes it; the frame's
  // own draws and view stay as Prepare made them.
  _seeThroughLeft = false;
  const CameraView frameView = _view;
  _view = SpeckView(width, height);
  DrawSpecks(true);
  _view = frameView;
}

void GlRenderer::DrawSpecks(bool transparent) {
  // A tiny piece and a tiny sprite, solid or see-through, in the specks' view.
  _draws.swap(_specks);
  _draws.clear();
  const Matrix4 speck = glm::scale(Matrix4(1), Vector3(0.05f));
  for (size_t sprite = 0; sprite < 2; ++sprite) {
    _draws.push_back({nullptr, &_quad, Color{1, 1, 1, transparent ? 0.5f : 1.0f}, speck, sprite == 1, transparent,
                      sprite, 0});
  }
  DrawScene();
  _draws.swap(_specks);
}

void GlRenderer::Submit(const RenderList&) {
  const int width = _lastWidth, height = _lastHeight;
  _submittedWidth = width;
  _submittedHeight = height;
  BindTarget(width, height);
  // Meshes seen for the first time were uploaded while the frame was
  // prepared, binding their own arrays and buffers.
  _gl.ForgetBindings();
  // After the first frame, the pipeline the warm-up left.
  if (_seeThroughLeft && _hasDrawn) WarmSeeThrough(width, height);
  glClearColor(_sky.r, _sky.g, _sky.b, 1);
  _gl.SetDepthMask(true);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  DrawScene();
  // Particles and trails over the solid scene.
  _effects.Draw(_view, _stats);

  _hud.Draw(width, height, _stats);
  _drawnKey = _preparedKey;
  _hasDrawn = true;
  // Meshes no renderer holds any more (an old level's tiers) leave the GPU.
  if (++_frames % 300 == 0) _meshes.DropUnused();
}

void GlRenderer::DrawScene() {
  UploadInstances();
  _gl.UseProgram(_lit.id());
  _gl.SetUniform(_uViewProjection, _view.viewProjection);
  _gl.SetUniform(_uLightDir, kLightDir);
  _gl.SetUniform(_uAmbient, kAmbient);
  _gl.SetUniform(_uEye, _view.eye);
  _gl.SetUniform(_uFogColor, Vector3{_sky.r, _sky.g, _sky.b});
  _gl.SetUniform(_uFogRange, glm::vec2{kFogStart, kFogEnd});
  _gl.SetDepthTest(true);
  _gl.SetDepthFunc(GL_LESS);
  // The engine's meshes wind their outer faces clockwise, and the view keeps
  // that winding on screen.
  _gl.SetFrontFace(GL_CW);
  DrawList();
}

void GlRenderer::UploadInstances() {
  _instances.resize(_draws.size());
  for (size_t i = 0; i < _draws.size(); ++i) {
    const Draw& d = _draws[i];
    _instances[i] = {d.model, glm::transpose(glm::inverse(glm::mat3(d.model))), d.color};
  }
  _gl.BindArrayBuffer(_instanceBuffer);
  const size_t bytes = _instances.size() * sizeof(Instance);
  if (bytes > _instanceCapacity) {
    _instanceCapacity = std::max(bytes, 2 * _instanceCapacity);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_instanceCapacity), nullptr, GL_STREAM_DRAW);
  }
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), _instances.data());
}

bool GlRenderer::HasBaseInstance() {
#ifdef __EMSCRIPTEN__
  return false;
#else
  return epoxy_is_desktop_gl() && (epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_base_instance"));
#endif
}

void GlRenderer::PointInstances(const GpuMesh& mesh, size_t first) {
  // The model matrix, the normal matrix and the colour of each piece come
  // from the instance buffer, one entry per instance, starting at `first`.
  // Attributes 2-5: the model matrix's columns; 6-8: the normal matrix's; 9: the colour.
  // Where draws can name their first instance, the attributes point at the
  // buffer's start once and for all: Mesa lays out a vertex array whose
  // pointers keep changing differently from a settled one, and the software
  // rasteriser compiles its vertex stage anew (50 ms and more) the first
  // time a mesh's array turns over, a few frames into play.
  constexpr GLuint kFirstAttribute = 2, kLastAttribute = 9;
  if (_baseInstance) first = 0;
  if (!mesh.instancesOn) {
    for (GLuint a = kFirstAttribute; a <= kLastAttribute; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
    mesh.instancesOn = true;
  }
  if (mesh.instancesAt == first) return;
  mesh.instancesAt = first;
  _gl.BindArrayBuffer(_instanceBuffer);
  const auto at = [first](size_t offset) {
    return reinterpret_cast<const void*>(first * sizeof(Instance) + offset);
  };
  constexpr GLsizei stride = sizeof(Instance);
  for (GLuint c = 0; c < 4; ++c) {
    glVertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, model) + c * sizeof(glm::vec4)));
  }
  for (GLuint c = 0; c < 3; ++c) {
    glVertexAttribPointer(6 + c, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, normal) + c * sizeof(glm::vec3)));
  }
  glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, color)));
}

void GlRenderer::DrawList() {
  _gl.SetBlend(false);
  _gl.SetDepthMask(true);
  _gl.SetCullFace(true);
  _gl.SetUniform(_uLit, 1.0f);
  bool transparent = false, spriteMode = false;
  const void* material = nullptr;
  for (size_t first = 0; first < _draws.size();) {
    const Draw& d = _draws[first];
    size_t end = first + 1;
    while (end < _draws.size() && SameRun(d, _draws[end])) ++end;
    if (d.transparent != transparent) {
      // See-through things blend over the solid scene and hide nothing.
      transparent = d.transparent;
      _gl.SetBlend(true);
      _gl.SetBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      _gl.SetDepthMask(false);
    }
    if (d.sprite != spriteMode) {
      // Sprites are flat, unlit and seen from both sides.
      spriteMode = d.sprite;
      _gl.SetCullFace(!spriteMode);
      _gl.SetUniform(_uLit, spriteMode ? 0.0f : 1.0f);
    }
    if (first == 0 || d.material != material) {
      material = d.material;
      ++_stats.materialChanges;
    }
    _gl.BindVertexArray(d.mesh->vao);
    ++_stats.meshChanges;
    PointInstances(*d.mesh, first);
    const auto instances = static_cast<GLsizei>(end - first);
#ifndef __EMSCRIPTEN__
    if (_baseInstance) {
      glDrawElementsInstancedBaseInstance(GL_TRIANGLES, d.mesh->indexCount, GL_UNSIGNED_INT, nullptr, instances,
                                          static_cast<GLuint>(first));
    } else
#endif
      glDrawElementsInstanced(GL_TRIANGLES, d.mesh->indexCount, GL_UNSIGNED_INT, nullptr, instances);
    ++_stats.drawCalls;
    ++_stats.sceneDrawCalls;
    _stats.sceneInstances += static_cast<int>(end - first);
    _stats.sceneTriangles += static_cast<long>(end - first) * (d.mesh->indexCount / 3);
    first = end;
  }
}

bool GlRenderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const {
  if (_lastWidth <= 0 || _lastHeight <= 0) return false;
  width = _lastWidth;
  height = _lastHeight;
  rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  if (_offscreen) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _fbo);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
  } else {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
  }
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // The window's alpha is whatever blending left; a picture is opaque.
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return glGetError() == GL_NO_ERROR;
}

}  // namespace engine
