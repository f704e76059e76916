#include "engine/render/GlRenderer.h"

#include <epoxy/gl.h>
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

constexpr const char* kVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
out vec3 vWorld;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  gl_Position = uViewProjection * world;
}
)";

// Lambert light from one direction plus ambient, with a little extra light
// from above so the tier tops stand out from their sides; far things fade
// into the sky, so the tower below dissolves instead of ending at a line.
constexpr const char* kFragment = R"(
in vec3 vNormal;
in vec3 vWorld;
uniform vec4 uColor;
uniform vec3 uLightDir;
uniform float uAmbient;
uniform float uLit;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  float diffuse = max(dot(n, -uLightDir), 0.0);
  float sky = 0.5 + 0.5 * n.y;
  float light = uAmbient + (1.0 - uAmbient) * diffuse * 0.85 + 0.15 * sky;
  vec3 c = uColor.rgb * mix(1.0, light, uLit);
  float d = length(vWorld - uEye);
  float fog = clamp((d - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
  fragColor = vec4(mix(c, uFogColor, fog * fog), uColor.a);
}
)";

// Light from above, a little from the camera's side of the tower.
const Vector3 kLightDir = glm::normalize(Vector3{0.45f, -1.0f, 0.3f});
constexpr float kAmbient = 0.42f;
constexpr float kFogStart = 14, kFogEnd = 42;

MeshData UnitQuad() {
  MeshData q;
  q.positions = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
  q.normals.assign(4, Vector3{0, 0, -1});
  q.indices = {0, 2, 1, 0, 3, 2};
  return q;
}

// Sphere against the six planes of a view-projection (Gribb & Hartmann).
bool SphereVisible(const Matrix4& vp, const Vector3& c, float r) {
  const glm::mat4 t = glm::transpose(vp);
  const glm::vec4 planes[6] = {t[3] + t[0], t[3] - t[0], t[3] + t[1],
                               t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  for (const glm::vec4& p : planes) {
    const float len = glm::length(Vector3(p));
    if (glm::dot(Vector3(p), c) + p.w < -r * len) return false;
  }
  return true;
}

}  // namespace

GlRenderer::GlRenderer() { _draws.reserve(1024); }

GlRenderer::~GlRenderer() {
  GpuMeshCache::Free(_quad);
  if (_fbo) glDeleteFramebuffers(1, &_fbo);
  if (_colorBuffer) glDeleteRenderbuffers(1, &_colorBuffer);
  if (_depthBuffer) glDeleteRenderbuffers(1, &_depthBuffer);
}

bool GlRenderer::Init(std::string* error) {
  if (!_lit.Build(kVertex, kFragment, error)) return false;
  _uModel = _lit.Uniform("uModel");
  _uViewProjection = _lit.Uniform("uViewProjection");
  _uNormalMatrix = _lit.Uniform("uNormalMatrix");
  _uColor = _lit.Uniform("uColor");
  _uLightDir = _lit.Uniform("uLightDir");
  _uAmbient = _lit.Uniform("uAmbient");
  _uLit = _lit.Uniform("uLit");
  _uEye = _lit.Uniform("uEye");
  _uFogColor = _lit.Uniform("uFogColor");
  _uFogRange = _lit.Uniform("uFogRange");
  _quad = GpuMeshCache::Upload(UnitQuad());
  if (!_hud.Init(error)) return false;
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
  _stats = {};
  _lastWidth = width = std::max(width, 1);
  _lastHeight = height = std::max(height, 1);
  if (_offscreen) {
    EnsureTarget(width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  glViewport(0, 0, width, height);

  const Material* skyMaterial = materials ? materials->Find(kSkyMaterial) : nullptr;
  _sky = skyMaterial ? skyMaterial->color() : defaultSky;
  glClearColor(_sky.r, _sky.g, _sky.b, 1);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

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
  for (Renderer* r : list.renderers()) {
    if (!r->visible || !r->enabled()) continue;
    const Matrix4 model = r->transform().localToWorldMatrix();
    if (auto* mesh = dynamic_cast<MeshRenderer*>(r)) {
      if (!mesh->mesh() || mesh->mesh()->indices.empty()) continue;
      const GpuMesh& gpu = _meshes.Get(mesh->mesh());
      const Vector3 centre = Vector3(model * glm::vec4(gpu.centre, 1));
      const float scale = std::max({glm::length(Vector3(model[0])), glm::length(Vector3(model[1])),
                                    glm::length(Vector3(model[2]))});
      if (!SphereVisible(_view.viewProjection, centre, gpu.radius * scale)) {
        ++_stats.culled;
        continue;
      }
      _draws.push_back({mesh->sharedMaterial(), &gpu, mesh->drawColor(), model, false});
    } else if (auto* sprite = dynamic_cast<SpriteRenderer*>(r)) {
      const Matrix4 sized = model * glm::scale(Matrix4(1), Vector3{sprite->size.x, sprite->size.y, 1});
      _draws.push_back({nullptr, &_quad, sprite->drawColor(), sized, true});
    }
  }
  std::sort(_draws.begin(), _draws.end(), [](const Draw& a, const Draw& b) {
    if (a.sprite != b.sprite) return b.sprite;
    if (a.material != b.material) return a.material < b.material;
    return a.mesh < b.mesh;
  });

  glUseProgram(_lit.id());
  glUniformMatrix4fv(_uViewProjection, 1, GL_FALSE, &_view.viewProjection[0][0]);
  glUniform3fv(_uLightDir, 1, &kLightDir[0]);
  glUniform1f(_uAmbient, kAmbient);
  glUniform3fv(_uEye, 1, &_view.eye[0]);
  glUniform3f(_uFogColor, _sky.r, _sky.g, _sky.b);
  glUniform2f(_uFogRange, kFogStart, kFogEnd);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // The engine's meshes wind their outer faces clockwise, and the view keeps
  // that winding on screen.
  glFrontFace(GL_CW);
  DrawList(false);
  DrawList(true);

  _hud.Draw(list, width, height, _stats);
  // Meshes no renderer holds any more (an old level's tiers) leave the GPU.
  if (++_frames % 300 == 0) _meshes.DropUnused();
}

void GlRenderer::DrawList(bool transparent) {
  if (transparent) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
  } else {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }
  Color current{-1, -1, -1, -1};
  const GpuMesh* bound = nullptr;
  bool spriteMode = false;
  glEnable(GL_CULL_FACE);
  glUniform1f(_uLit, 1);
  for (const Draw& d : _draws) {
    if ((d.color.a < 0.999f) != transparent) continue;
    if (d.sprite != spriteMode) {
      // Sprites are flat, unlit and seen from both sides.
      spriteMode = d.sprite;
      if (spriteMode) {
        glDisable(GL_CULL_FACE);
      } else {
        glEnable(GL_CULL_FACE);
      }
      glUniform1f(_uLit, spriteMode ? 0.0f : 1.0f);
    }
    if (!(d.color == current)) {
      current = d.color;
      glUniform4f(_uColor, d.color.r, d.color.g, d.color.b, d.color.a);
      ++_stats.colorChanges;
    }
    if (d.mesh != bound) {
      bound = d.mesh;
      glBindVertexArray(d.mesh->vao);
    }
    const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(d.model)));
    glUniformMatrix4fv(_uModel, 1, GL_FALSE, &d.model[0][0]);
    glUniformMatrix3fv(_uNormalMatrix, 1, GL_FALSE, &normal[0][0]);
    glDrawElements(GL_TRIANGLES, d.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    ++_stats.drawCalls;
  }
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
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
