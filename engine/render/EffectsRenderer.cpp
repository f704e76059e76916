#include "engine/render/EffectsRenderer.h"

#include <cstring>

#include "engine/render/Gl.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/TrailRenderer.h"

namespace engine {

namespace {

constexpr const char* kVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// The sprite's shape in its quad: 0 a soft round glow, 1 a round disc with a
// soft rim, 2 a square, 3 a ring, 4 a ribbon soft across its width. The
// colour goes out premultiplied, so one blending serves both kinds: an
// alpha-blended batch covers what lies behind by its alpha, an additive one
// (uAdditive 1) leaves it whole and adds its light. A software renderer
// builds a pipeline for each blending a program meets (tens of
// milliseconds at start); this way there is one.
constexpr const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform int uShape;
uniform float uAdditive;
out vec4 fragColor;
void main() {
  vec2 q = vUv * 2.0 - 1.0;
  float d = length(q);
  float a = 1.0;
  if (uShape == 0) {
    a = clamp(1.0 - d, 0.0, 1.0);
    a = a * a;
  } else if (uShape == 1) {
    a = 1.0 - smoothstep(0.8, 1.0, d);
  } else if (uShape == 3) {
    a = smoothstep(0.55, 0.8, d) * (1.0 - smoothstep(0.88, 1.0, d));
  } else if (uShape == 4) {
    a = 1.0 - q.x * q.x;
  }
  a *= vColor.a;
  if (a <= 0.004) discard;
  fragColor = vec4(vColor.rgb * a, a * (1.0 - uAdditive));
}
)";

constexpr int kShapes = 5;

Color Faded(Color c, float alpha) {
  c.a *= alpha;
  return c;
}

}  // namespace

EffectsRenderer::EffectsRenderer() {
  _emitters.reserve(64);
  _trails.reserve(16);
  _vertices.reserve(4096);
  _indices.reserve(6144);
  _batches.reserve(2 * kShapes);
}

EffectsRenderer::~EffectsRenderer() {
  if (_vao) glDeleteVertexArrays(1, &_vao);
  if (_vbo) glDeleteBuffers(1, &_vbo);
  if (_ibo) glDeleteBuffers(1, &_ibo);
}

bool EffectsRenderer::Init(std::string* error, ProgramCache* programs) {
  if (!_program.Build(kVertex, kFragment, error, programs)) return false;
  _uViewProjection = _program.Uniform("uViewProjection");
  _uShape = _program.Uniform("uShape");
  _uAdditive = _program.Uniform("uAdditive");
  glGenVertexArrays(1, &_vao);
  glGenBuffers(1, &_vbo);
  glGenBuffers(1, &_ibo);
  glBindVertexArray(_vao);
  glBindBuffer(GL_ARRAY_BUFFER, _vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
  const GLsizei stride = sizeof(Vertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
  glBindVertexArray(0);
  return true;
}

bool EffectsRenderer::Collect(Renderer& r) {
  switch (r.kind()) {
    case Renderer::Kind::Particles:
      _emitters.push_back(static_cast<ParticleEmitter*>(&r));
      return true;
    case Renderer::Kind::Trail:
      _trails.push_back(static_cast<TrailRenderer*>(&r));
      return true;
    default:
      return false;
  }
}

void EffectsRenderer::Build(const CameraView& view) {
  const float dt = _pendingSeconds;
  _pendingSeconds = 0;
  for (ParticleEmitter* e : _emitters) _simulation.Step(*e, dt);
  for (TrailRenderer* t : _trails) t->Advance(dt, t->transform().position());

  const Vector3 forward = math::Normalized(view.target - view.eye);
  Vector3 right = math::Normalized(glm::cross(math::kUp, forward));
  if (right == Vector3{0}) right = math::kRight;
  const Vector3 up = glm::cross(forward, right);

  _vertices.clear();
  _indices.clear();
  _batches.clear();
  // One batch per blending and shape; alpha-blended ones first, so the
  // additive glows land on top of them.
  for (int additive = 0; additive < 2; ++additive) {
    for (int shape = 0; shape < kShapes; ++shape) {
      const size_t first = _indices.size();
      if (shape == kRibbon) {
        for (const TrailRenderer* t : _trails) {
          if (t->visible && t->additive == (additive == 1)) AddTrail(*t, view.eye, right);
        }
      } else {
        for (const ParticleEmitter* e : _emitters) {
          if (e->visible && e->additive == (additive == 1) && static_cast<int>(e->shape) == shape) {
            AddEmitter(*e, right, up, forward);
          }
        }
      }
      if (_indices.size() > first) {
        _batches.push_back({shape, additive == 1, static_cast<int>(first),
                            static_cast<int>(_indices.size() - first)});
      }
    }
  }
}

void EffectsRenderer::Quad(const Vector3& c, const Vector3& ax, const Vector3& ay, const Color& color) {
  const auto base = static_cast<uint32_t>(_vertices.size());
  _vertices.push_back({c - ax - ay, {0, 0}, color});
  _vertices.push_back({c + ax - ay, {1, 0}, color});
  _vertices.push_back({c + ax + ay, {1, 1}, color});
  _vertices.push_back({c - ax + ay, {0, 1}, color});
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) _indices.push_back(base + i);
}

void EffectsRenderer::AddEmitter(const ParticleEmitter& e, const Vector3& right, const Vector3& up,
                                 const Vector3& forward) {
  const Matrix4 space = e.simulationSpace ? e.simulationSpace->localToWorldMatrix() : Matrix4(1);
  const glm::mat3 turn(space);
  for (const Particle& p : e.particles()) {
    const Color color = ParticleSimulation::ColorOf(e, p);
    if (color.a <= 0.004f) continue;
    const float half = 0.5f * ParticleSimulation::SizeOf(e, p);
    const Vector3 c = Vector3(space * glm::vec4(p.position, 1));
    const float cs = std::cos(p.angle), sn = std::sin(p.angle);
    if (e.align == ParticleEmitter::Align::Flat) {
      // Lying in the simulation space's ground plane: a splash turns with the tower.
      Quad(c, turn * Vector3{cs, 0, sn} * half, turn * Vector3{-sn, 0, cs} * half, color);
      continue;
    }
    if (e.stretch > 0) {
      Vector3 v = turn * p.velocity;
      v -= forward * glm::dot(v, forward);
      const float speed = glm::length(v);
      if (speed > 1e-4f) {
        const Vector3 along = v / speed;
        const Vector3 side = math::Normalized(glm::cross(forward, along));
        Quad(c, side * half, along * (half + 0.5f * e.stretch * speed), color);
        continue;
      }
    }
    Quad(c, (right * cs + up * sn) * half, (up * cs - right * sn) * half, color);
  }
}

void EffectsRenderer::AddTrail(const TrailRenderer& t, const Vector3& eye, const Vector3& right) {
  const std::vector<TrailPoint>& ps = t.points();
  const size_t n = ps.size();
  if (n < 2 || t.time <= 0) return;
  const auto base = static_cast<uint32_t>(_vertices.size());
  for (size_t i = 0; i < n; ++i) {
    const Vector3 tangent = ps[std::min(i + 1, n - 1)].position - ps[i == 0 ? 0 : i - 1].position;
    Vector3 side = math::Normalized(glm::cross(tangent, eye - ps[i].position));
    if (side == Vector3{0}) side = right;
    const float life = math::Clamp01(1 - ps[i].age / t.time);
    const float half = 0.5f * t.width * math::Lerp(t.endWidth, 1.0f, life);
    const Color c = Faded(t.color, life);
    _vertices.push_back({ps[i].position - side * half, {0, life}, c});
    _vertices.push_back({ps[i].position + side * half, {1, life}, c});
  }
  for (uint32_t i = 0; i + 1 < n; ++i) {
    const uint32_t a = base + 2 * i;
    for (uint32_t k : {a, a + 1, a + 3, a, a + 3, a + 2}) _indices.push_back(k);
  }
}

void EffectsRenderer::Draw(const CameraView& view, RenderStats& stats) {
  if (_batches.empty() || !_vao) return;
  // A record of its own knows nothing of what other GL code set since.
  if (_gl == &_ownState) _ownState.Forget();
  _gl->BindVertexArray(_vao);
  // Grow the buffers when needed; otherwise only their contents change, and
  // what is the same as the last frame's is not sent again (the indices
  // follow from the counts of particles and ribbon points, which seldom change).
  const size_t vbytes = _vertices.size() * sizeof(Vertex);
  const size_t ibytes = _indices.size() * sizeof(uint32_t);
  _gl->BindArrayBuffer(_vbo);
  if (vbytes > _vboBytes) {
    _vboBytes = std::max(vbytes, _vboBytes * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vboBytes), nullptr, GL_DYNAMIC_DRAW);
    _sentVertices.clear();
  }
  if (_sentVertices.size() != _vertices.size() ||
      std::memcmp(_sentVertices.data(), _vertices.data(), vbytes) != 0) {
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vbytes), _vertices.data());
    // Kept as large as the list it copies, so a copy never grows by itself.
    _sentVertices.reserve(_vertices.capacity());
    _sentVertices.assign(_vertices.begin(), _vertices.end());
  }
  if (ibytes > _iboBytes) {
    _iboBytes = std::max(ibytes, _iboBytes * 2);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(_iboBytes), nullptr, GL_DYNAMIC_DRAW);
    _sentIndices.clear();
  }
  if (_sentIndices != _indices) {
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ibytes), _indices.data());
    _sentIndices.reserve(_indices.capacity());
    _sentIndices.assign(_indices.begin(), _indices.end());
  }

  _gl->UseProgram(_program.id());
  _gl->SetUniform(_uViewProjection, view.viewProjection);
  _gl->SetDepthTest(true);
  _gl->SetDepthMask(false);
  _gl->SetCullFace(false);
  _gl->SetBlend(true);
  _gl->SetBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  for (const Batch& b : _batches) {
    _gl->SetUniform(_uAdditive, b.additive ? 1.0f : 0.0f);
    _gl->SetUniform(_uShape, b.shape);
    glDrawElements(GL_TRIANGLES, b.indexCount, GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<size_t>(b.firstIndex) * sizeof(uint32_t)));
    ++stats.drawCalls;
  }
  if (_gl == &_ownState) {
    // Alone, it leaves GL as it found it for the code around it.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glBindVertexArray(0);
  }
}

void EffectsRenderer::WarmUp(const CameraView& view) {
  _vertices.clear();
  _indices.clear();
  _batches.clear();
  const Vector3 right = Vector3(glm::inverse(view.view)[0]), up = Vector3(glm::inverse(view.view)[1]);
  Quad(view.target, 0.05f * right, 0.05f * up, Color{1, 1, 1, 0.5f});
  const int count = static_cast<int>(_indices.size());
  _batches.push_back({0, false, 0, count});
  RenderStats unused;
  Draw(view, unused);
  _vertices.clear();
  _indices.clear();
  _batches.clear();
}

}  // namespace engine
