#include "engine/render/HudRenderer.h"

#include <epoxy/gl.h>
#include <spdlog/spdlog.h>

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/render/RenderList.h"
#include "engine/render/ScreenRect.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

constexpr const char* kVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
  fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r);
}
)";

constexpr int kFloatsPerVertex = 8;
constexpr int kAtlasPixels = 64;

}  // namespace

HudRenderer::~HudRenderer() {
  if (_vao) glDeleteVertexArrays(1, &_vao);
  if (_vbo) glDeleteBuffers(1, &_vbo);
  if (_texture) glDeleteTextures(1, &_texture);
}

bool HudRenderer::Init(std::string* error) {
  if (!_program.Build(kVertex, kFragment, error)) return false;
  _screenUniform = _program.Uniform("uScreen");
  std::string fontError;
  const std::string file = FontAtlas::FindFont("DejaVu Sans:bold", &fontError);
  if (file.empty() || !_font.Load(file, kAtlasPixels, &fontError)) {
    spdlog::warn("[render] no HUD font ({}); texts are not drawn", fontError);
  }
  glGenTextures(1, &_texture);
  glBindTexture(GL_TEXTURE_2D, _texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (_font.loaded()) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, _font.width(), _font.height(), 0, GL_RED,
                 GL_UNSIGNED_BYTE, _font.pixels().data());
  } else {
    // Without a font the atlas is one white texel: rectangles still draw.
    const uint8_t white = 255;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &white);
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  glGenVertexArrays(1, &_vao);
  glGenBuffers(1, &_vbo);
  glBindVertexArray(_vao);
  glBindBuffer(GL_ARRAY_BUFFER, _vbo);
  const GLsizei stride = kFloatsPerVertex * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(2 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(4 * sizeof(float)));
  glBindVertexArray(0);
  _vertices.reserve(4096 * kFloatsPerVertex);
  return true;
}

void HudRenderer::AddQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                          float v1, const Color& c) {
  // Two triangles; v runs down the atlas while y runs up the screen.
  const float quad[6][4] = {{x0, y0, u0, v1}, {x1, y0, u1, v1}, {x1, y1, u1, v0},
                            {x0, y0, u0, v1}, {x1, y1, u1, v0}, {x0, y1, u0, v0}};
  for (const auto& q : quad) _vertices.insert(_vertices.end(), {q[0], q[1], q[2], q[3], c.r, c.g, c.b, c.a});
}

void HudRenderer::AddLine(std::string_view line, float x, float baseline, float size,
                          const Color& c) {
  for (size_t at = 0; at < line.size();) {
    const Glyph& g = _font.Find(FontAtlas::NextCodepoint(line, at));
    if (g.width > 0) {
      const float gx = x + static_cast<float>(g.bearingX) * size;
      const float top = baseline + static_cast<float>(g.bearingY) * size;
      AddQuad(gx, top - static_cast<float>(g.height) * size, gx + static_cast<float>(g.width) * size,
              top, g.u0, g.v0, g.u1, g.v1, c);
    }
    x += g.advance * size;
  }
}

void HudRenderer::AddText(const Text& text, float x0, float y0, float x1, float y1, float scale) {
  const std::string& s = text.text();
  if (s.empty() || !_font.loaded()) return;
  float size = text.fontSize * scale / static_cast<float>(_font.pixelSize());
  const float maxWidth = std::max(x1 - x0, 1.0f);

  // Greedy wrap: words join the line while it fits; authored line breaks
  // always break.
  _lines.clear();
  const std::string_view all(s);
  size_t lineStart = 0, lineEnd = 0;
  bool lineEmpty = true;
  for (size_t i = 0; i <= s.size();) {
    const size_t wordEnd = std::min(s.find_first_of(" \n", i), s.size());
    const float wide = _font.Measure(all.substr(lineStart, wordEnd - lineStart)) * size;
    if (!lineEmpty && wide > maxWidth) {
      _lines.emplace_back(lineStart, lineEnd);
      lineStart = i;
    }
    lineEnd = wordEnd;
    lineEmpty = false;
    if (wordEnd >= s.size() || s[wordEnd] == '\n') {
      _lines.emplace_back(lineStart, lineEnd);
      lineStart = wordEnd + 1;
      lineEmpty = true;
    }
    i = wordEnd + 1;
  }
  // A single word wider than the rectangle shrinks the text instead.
  float widest = 0;
  for (auto [a, b] : _lines) widest = std::max(widest, _font.Measure(std::string_view(s).substr(a, b - a)));
  if (widest * size > maxWidth) size = maxWidth / widest;

  const float lineHeight = _font.lineHeight() * size;
  const float cap = _font.capHeight() * size;
  const float block = cap + lineHeight * static_cast<float>(_lines.size() - 1);
  float baseline = (y0 + y1) * 0.5f + block * 0.5f - cap;
  const float shadow = std::max(1.0f, 2.5f * size * static_cast<float>(_font.pixelSize()) / 40.0f);
  const Color shade{0, 0, 0, 0.35f * text.color.a};
  for (auto [a, b] : _lines) {
    std::string_view line = std::string_view(s).substr(a, b - a);
    const float x = (x0 + x1) * 0.5f - _font.Measure(line) * size * 0.5f;
    AddLine(line, x + shadow * 0.6f, baseline - shadow, size, shade);
    AddLine(line, x, baseline, size, text.color);
    baseline -= lineHeight;
  }
}

void HudRenderer::Draw(const RenderList& list, int width, int height, RenderStats& stats) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const float scale = std::min(w / kReferenceWidth, h / kReferenceHeight);
  _vertices.clear();
  _sorted.assign(list.screenRects().begin(), list.screenRects().end());
  std::sort(_sorted.begin(), _sorted.end(), [](const ScreenRect* a, const ScreenRect* b) {
    if (a->drawOrder != b->drawOrder) return a->drawOrder < b->drawOrder;
    return a->gameObject().id() < b->gameObject().id();
  });
  for (const ScreenRect* rect : _sorted) {
    const Object& o = rect->gameObject();
    const float x0 = rect->anchorMin.x * w, y0 = rect->anchorMin.y * h;
    const float x1 = rect->anchorMax.x * w, y1 = rect->anchorMax.y * h;
    if (const auto* image = o.GetComponent<Image>(); image && image->enabled() && image->color.a > 0) {
      const float fill = x0 + (x1 - x0) * image->fillAmount();
      if (fill > x0) AddQuad(x0, y0, fill, y1, _font.whiteU(), _font.whiteV(), _font.whiteU(), _font.whiteV(), image->color);
    }
    if (const auto* text = o.GetComponent<Text>(); text && text->enabled()) AddText(*text, x0, y0, x1, y1, scale);
  }
  if (_vertices.empty()) return;

  const size_t bytes = _vertices.size() * sizeof(float);
  glBindBuffer(GL_ARRAY_BUFFER, _vbo);
  if (bytes > _bufferBytes) {
    _bufferBytes = bytes * 2;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_bufferBytes), nullptr, GL_DYNAMIC_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), _vertices.data());

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(_program.id());
  glUniform2f(_screenUniform, w, h);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, _texture);
  glBindVertexArray(_vao);
  const int vertexCount = static_cast<int>(_vertices.size() / kFloatsPerVertex);
  glDrawArrays(GL_TRIANGLES, 0, vertexCount);
  glBindVertexArray(0);
  ++stats.drawCalls;
  stats.hudQuads = vertexCount / 6;
}

}  // namespace engine
