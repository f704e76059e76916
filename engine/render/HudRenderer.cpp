#include "engine/render/HudRenderer.h"

#include "engine/render/Gl.h"
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/QuoteText.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderList.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine {

// [SECTION] Shaders ------------------------------------------------------------------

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

// Output is premultiplied: the icon atlas is stored so, and text coverage
// becomes alpha here. Each pixel reads one texture, the one its run of
// quads is drawn with: a software rasteriser pays for every read, and one
// taken in each branch would cost two. The font's texture holds coverage
// in red alone, which stands for all four channels.
// The run's texture is named by a uniform, not by each vertex: the
// pixels then take the same two inputs as the effects' (uv and colour),
// and a software GL sets both passes' triangles up with one routine it
// builds at every start (5-15 ms each on llvmpipe, which keeps no copy).
constexpr const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
uniform float uSampler;
out vec4 fragColor;
void main() {
  vec4 tint = vec4(vColor.rgb * vColor.a, vColor.a);
  vec4 texel = texture(uAtlas, vUv);
  fragColor = tint * mix(texel.rrrr, texel, uSampler);
}
)";

constexpr int kFloatsPerVertex = 9;
// Where in a vertex its texture (font or icons) is named: the vertices are
// cut into runs by it, and each run's draw names it to the shader.
constexpr int kSamplerFloat = 8;
constexpr int kAtlasPixels = 64;
// Radial fills are cut in this many slices; a multiple of 8, so the corners
// of a square picture fall on slice edges.
constexpr int kRadialSlices = 64;
constexpr float kTau = 6.28318531f;

const Color kDimmed{1, 1, 1, 0.55f};
const Color kHeld{0.78f, 0.78f, 0.78f, 1};

Color Multiply(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

void SetUpTexture() {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace

// [SECTION] Init and textures --------------------------------------------------------

HudRenderer::~HudRenderer() {
  if (_vao) glDeleteVertexArrays(1, &_vao);
  if (_vbo) glDeleteBuffers(1, &_vbo);
  if (_fontTexture) glDeleteTextures(1, &_fontTexture);
  if (_iconTexture) glDeleteTextures(1, &_iconTexture);
}

FontAtlas HudRenderer::LoadFont() {
  FontAtlas atlas;
  std::string fontError;
  const std::string file = FontAtlas::FindFont("DejaVu Sans:bold", &fontError);
  if (file.empty() || !atlas.Load(file, kAtlasPixels, &fontError)) {
    spdlog::warn("[render] no HUD font ({}); texts are not drawn", fontError);
  }
  return atlas;
}

bool HudRenderer::Init(std::string* error, const std::function<FontAtlas()>& font, ProgramCache* programs) {
  if (!_program.Build(kVertex, kFragment, error, programs)) return false;
  _screenUniform = _program.Uniform("uScreen");
  _samplerUniform = _program.Uniform("uSampler");
  glUseProgram(_program.id());
  glUniform1i(_program.Uniform("uAtlas"), 0);
  glUseProgram(0);

  _font = font();
  glGenTextures(1, &_fontTexture);
  glBindTexture(GL_TEXTURE_2D, _fontTexture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (_font.loaded()) {
    // Clear from the start: the glyphs come in one by one as texts need them,
    // and filtering at a glyph's edge reads the clear pixels round it.
    const std::vector<uint8_t> clear(static_cast<size_t>(_font.width()) * static_cast<size_t>(_font.height()), 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, _font.width(), _font.height(), 0, GL_RED, GL_UNSIGNED_BYTE, clear.data());
    UploadGlyphs();
  } else {
    const uint8_t none = 0;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &none);
  }
  SetUpTexture();
  // The icon atlas has its size and format from the start, so the warm-up
  // draws with the texture the frames draw with: a software GL builds a
  // pipeline for each kind of texture it meets (tens of milliseconds), and
  // one made for a texture without storage would serve no frame.
  glGenTextures(1, &_iconTexture);
  glBindTexture(GL_TEXTURE_2D, _iconTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, IconAtlas::kSize, IconAtlas::kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               nullptr);
  SetUpTexture();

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
  _vertices.reserve(8192 * kFloatsPerVertex);
  return true;
}

void HudRenderer::UploadGlyphs() {
  std::vector<AtlasPatch> patches = _font.TakePatches();
  if (patches.empty()) return;
  glBindTexture(GL_TEXTURE_2D, _fontTexture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (const AtlasPatch& p : patches) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, p.x, p.y, p.width, p.height, GL_RED, GL_UNSIGNED_BYTE, p.coverage.data());
  }
}

void HudRenderer::UploadIcons(IconAtlas& icons) {
  if (_uploaded == &icons && _uploadedVersion == icons.version()) return;
  glBindTexture(GL_TEXTURE_2D, _iconTexture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  if (icons.TakeFresh(this, _freshCells) && _uploaded == &icons) {
    // The texture holds this atlas: only the pictures painted since go up.
    const std::vector<uint8_t>& pixels = icons.pixels();
    for (const Icon* cell : _freshCells) {
      const size_t rowBytes = static_cast<size_t>(cell->size) * 4;
      _cellPixels.resize(rowBytes * static_cast<size_t>(cell->size));
      for (int row = 0; row < cell->size; ++row) {
        const size_t from = (static_cast<size_t>(cell->y + row) * IconAtlas::kSize + static_cast<size_t>(cell->x)) * 4;
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(from), rowBytes,
                    _cellPixels.begin() + static_cast<std::ptrdiff_t>(rowBytes * static_cast<size_t>(row)));
      }
      glTexSubImage2D(GL_TEXTURE_2D, 0, cell->x, cell->y, cell->size, cell->size, GL_RGBA, GL_UNSIGNED_BYTE,
                      _cellPixels.data());
    }
  } else {
    icons.Restore();  // a texture of another renderer may have taken them
    icons.TakeFresh(this, _freshCells);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, icons.width(), icons.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 icons.pixels().data());
    SetUpTexture();
  }
  _uploaded = &icons;
  _uploadedVersion = icons.version();
  icons.ReleasePixels();  // the texture holds them now
}

// [SECTION] Quads and fills -----------------------------------------------------------

namespace {
// Writes one vertex at `out` and returns the place after it.
float* PutVertex(float* out, float x, float y, float u, float v, const Color& c, float sampler) {
  const float vertex[kFloatsPerVertex] = {x, y, u, v, c.r, c.g, c.b, c.a, sampler};
  std::copy(vertex, vertex + kFloatsPerVertex, out);
  return out + kFloatsPerVertex;
}
}  // namespace

void HudRenderer::AddVertex(float x, float y, float u, float v, const Color& c, Sampler s) {
  const size_t at = _vertices.size();
  _vertices.resize(at + kFloatsPerVertex);
  PutVertex(_vertices.data() + at, x, y, u, v, c, static_cast<float>(s));
}

void HudRenderer::AddQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                          float v1, const Color& c, Sampler s) {
  // Two triangles; v runs down the atlas while y runs up the screen. The
  // list grows once for the six corners (the HUD's text is hundreds of
  // quads a frame).
  const size_t at = _vertices.size();
  _vertices.resize(at + 6 * kFloatsPerVertex);
  const float sampler = static_cast<float>(s);
  float* out = _vertices.data() + at;
  out = PutVertex(out, x0, y0, u0, v1, c, sampler);
  out = PutVertex(out, x1, y0, u1, v1, c, sampler);
  out = PutVertex(out, x1, y1, u1, v0, c, sampler);
  out = PutVertex(out, x0, y0, u0, v1, c, sampler);
  out = PutVertex(out, x1, y1, u1, v0, c, sampler);
  PutVertex(out, x0, y1, u0, v0, c, sampler);
}

void HudRenderer::AddRadial(const PixelRect& r, float u0, float v0, float u1, float v1, float fill,
                            const Color& c) {
  // Slices from the middle to the rectangle's edge, clockwise from straight
  // up, as far as the fill goes; each point takes the picture's texel there.
  const float cx = r.centreX(), cy = r.centreY();
  const float hw = r.width() * 0.5f, hh = r.height() * 0.5f;
  const auto edge = [&](float angle, float& x, float& y) {
    const float dx = std::sin(angle), dy = std::cos(angle);
    const float reach = std::min(std::abs(dx) > 1e-6f ? hw / std::abs(dx) : 1e30f,
                                 std::abs(dy) > 1e-6f ? hh / std::abs(dy) : 1e30f);
    x = cx + dx * reach;
    y = cy + dy * reach;
  };
  const auto uv = [&](float x, float y, float& u, float& v) {
    u = u0 + (x - r.x0) / r.width() * (u1 - u0);
    v = v0 + (r.y1 - y) / r.height() * (v1 - v0);
  };
  const float end = kTau * fill;
  float ax, ay, au, av;
  edge(0, ax, ay);
  uv(ax, ay, au, av);
  float mu, mv;
  uv(cx, cy, mu, mv);
  for (int i = 1; i <= kRadialSlices; ++i) {
    const float angle = std::min(kTau * static_cast<float>(i) / kRadialSlices, end);
    float bx, by, bu, bv;
    edge(angle, bx, by);
    uv(bx, by, bu, bv);
    AddVertex(cx, cy, mu, mv, c, kIcons);
    AddVertex(ax, ay, au, av, c, kIcons);
    AddVertex(bx, by, bu, bv, c, kIcons);
    if (angle >= end) break;
    ax = bx, ay = by, au = bu, av = bv;
  }
}

void HudRenderer::AddSliced(const PixelRect& r, const Icon& icon, float corner, const Color& c) {
  // Nine pieces: the corners keep their shape, the edges and middle stretch.
  corner = std::min({corner, r.width() * 0.5f, r.height() * 0.5f});
  const float w = static_cast<float>(_icons->width()), h = static_cast<float>(_icons->height());
  const float pu0 = static_cast<float>(icon.x), pv0 = static_cast<float>(icon.y);
  const float size = static_cast<float>(icon.size), b = static_cast<float>(icon.border);
  const float xs[4] = {r.x0, r.x0 + corner, r.x1 - corner, r.x1};
  const float ys[4] = {r.y0, r.y0 + corner, r.y1 - corner, r.y1};
  const float us[4] = {(pu0 + 0.5f) / w, (pu0 + b) / w, (pu0 + size - b) / w, (pu0 + size - 0.5f) / w};
  // Bottom to top on screen is bottom to top of the cell.
  const float vs[4] = {(pv0 + size - 0.5f) / h, (pv0 + size - b) / h, (pv0 + b) / h, (pv0 + 0.5f) / h};
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
      AddQuad(xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j + 1], us[i + 1], vs[j], c, kIcons);
    }
  }
}

void HudRenderer::AddImage(const Image& image, PixelRect r, const Color& c, float scale) {
  const float fill = image.fillAmount();
  if (fill <= 0 || r.width() <= 0 || r.height() <= 0) return;
  const Icon* icon = nullptr;
  if (!image.sprite.empty()) {
    icon = _icons->Find(image.sprite);
    if (!icon) {
      // A picture the atlas lacks is reported once and left out, rather
      // than drawn as a blank square.
      if (_missing.insert(image.sprite).second) {
        spdlog::warn("[render] no picture {} for {}", QuoteForMessage(image.sprite),
                     QuoteForMessage(image.gameObject().name()));
      }
      return;
    }
  }
  if (image.preserveAspect) {
    const float side = std::min(r.width(), r.height());
    const float cx = r.centreX(), cy = r.centreY();
    r = {cx - side * 0.5f, cy - side * 0.5f, cx + side * 0.5f, cy + side * 0.5f};
  }
  const float w = static_cast<float>(_icons->width()), h = static_cast<float>(_icons->height());
  float u0, v0, u1, v1;
  if (icon) {
    // Half a texel in from the cell's edge: filtering never reaches the next cell.
    u0 = (static_cast<float>(icon->x) + 0.5f) / w;
    v0 = (static_cast<float>(icon->y) + 0.5f) / h;
    u1 = (static_cast<float>(icon->x + icon->size) - 0.5f) / w;
    v1 = (static_cast<float>(icon->y + icon->size) - 0.5f) / h;
  } else {
    u0 = u1 = _icons->whiteX() / w;
    v0 = v1 = _icons->whiteY() / h;
  }
  const bool sliced = icon && icon->border > 0 && image.corner > 0;

  if (fill < 1 && image.fill() == Image::Fill::Radial) {
    AddRadial(r, u0, v0, u1, v1, fill, c);
  } else if (fill < 1 && sliced) {
    // A stretched bar grows with round ends rather than being cut off.
    r.x1 = r.x0 + r.width() * fill;
    AddSliced(r, *icon, image.corner * scale, c);
  } else if (sliced) {
    AddSliced(r, *icon, image.corner * scale, c);
  } else {
    const float x1 = r.x0 + r.width() * fill;
    AddQuad(r.x0, r.y0, x1, r.y1, u0, v0, u0 + (u1 - u0) * fill, v1, c, kIcons);
  }
}

// [SECTION] Text --------------------------------------------------------------------

void HudRenderer::AddLine(std::string_view line, float x, float baseline, float size, const Color& c) {
  for (size_t at = 0; at < line.size();) {
    const Glyph& g = _font.Find(FontAtlas::NextCodepoint(line, at));
    if (g.width > 0) {
      const float gx = x + static_cast<float>(g.bearingX) * size;
      const float top = baseline + static_cast<float>(g.bearingY) * size;
      AddQuad(gx, top - static_cast<float>(g.height) * size, gx + static_cast<float>(g.width) * size, top,
              g.u0, g.v0, g.u1, g.v1, c, kFont);
    }
    x += g.advance * size;
  }
}

void HudRenderer::AddText(const Text& text, const PixelRect& r, float scale, const Color& color) {
  const std::string& s = text.text();
  if (s.empty() || !_font.loaded() || color.a <= 0) return;
  float size = text.fontSize * scale / static_cast<float>(_font.pixelSize());
  const float maxWidth = std::max(r.width(), 1.0f);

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
  for (auto [a, b] : _lines) widest = std::max(widest, _font.Measure(all.substr(a, b - a)));
  if (widest * size > maxWidth) size = maxWidth / widest;

  const float lineHeight = _font.lineHeight() * size;
  const float cap = _font.capHeight() * size;
  const float block = cap + lineHeight * static_cast<float>(_lines.size() - 1);
  float baseline = r.centreY() + block * 0.5f - cap;
  const float shadow = std::max(1.0f, 2.5f * size * static_cast<float>(_font.pixelSize()) / 40.0f);
  const Color shade{0, 0, 0, 0.35f * color.a};
  // Light text gets a thin dark rim as well, so it reads on the light skies
  // of some themes as well as on the dark ones.
  const bool light = HasRim(color);
  const float rim = std::max(1.5f, shadow * 0.6f);
  const Color rimShade{kRimShade.r, kRimShade.g, kRimShade.b, kRimShade.a * color.a};
  constexpr float kRimDirections[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1},
                                          {0.7f, 0.7f}, {-0.7f, 0.7f}, {0.7f, -0.7f}, {-0.7f, -0.7f}};
  for (auto [a, b] : _lines) {
    std::string_view line = all.substr(a, b - a);
    const float x = r.centreX() - _font.Measure(line) * size * 0.5f;
    AddLine(line, x + shadow * 0.6f, baseline - shadow, size, shade);
    if (light) {
      for (const auto& d : kRimDirections) AddLine(line, x + d[0] * rim, baseline + d[1] * rim, size, rimShade);
    }
    AddLine(line, x, baseline, size, color);
    baseline -= lineHeight;
  }
}

// [SECTION] Draw --------------------------------------------------------------------

Color HudRenderer::StateTint(const ScreenRect& rect) {
  // The nearest button at or above the element decides.
  for (const Transform* t = &rect.transform(); t; t = t->parent()) {
    if (const auto* button = t->object().GetComponent<Button>(); button && button->enabled()) {
      if (!button->interactable) return kDimmed;
      return button->pressed() ? kHeld : Color{1, 1, 1, 1};
    }
  }
  return {1, 1, 1, 1};
}

void HudRenderer::Build(const RenderList& list, int width, int height) {
  _vertices.clear();
  _icons = nullptr;
  if (list.screenRects().empty()) return;
  const UiCanvas canvas = UiCanvas::ForWindow(static_cast<float>(width), static_cast<float>(height));
  _icons = list.screenRects().front()->scene().GetService<IconAtlas>();
  if (!_icons) {
    if (!_builtIn) _builtIn = std::make_unique<IconAtlas>();
    _icons = _builtIn.get();
  }

  _sorted.assign(list.screenRects().begin(), list.screenRects().end());
  std::sort(_sorted.begin(), _sorted.end(),
            [](const ScreenRect* a, const ScreenRect* b) { return ScreenRect::DrawsBefore(*a, *b); });
  for (const ScreenRect* rect : _sorted) {
    const Object& o = rect->gameObject();
    const PixelRect r = rect->Layout(canvas);
    const Color tint = StateTint(*rect);
    if (const auto* image = o.GetComponent<Image>(); image && image->enabled() && image->color.a > 0) {
      AddImage(*image, r, Multiply(image->color, tint), canvas.scale);
    }
    if (const auto* text = o.GetComponent<Text>(); text && text->enabled()) {
      AddText(*text, r, canvas.scale, Multiply(text->color, tint));
    }
  }
}

void HudRenderer::AddTo(FrameKey& key) const {
  key.AddValue(_icons);
  key.AddValue(_icons ? _icons->version() : 0u);
  key.AddValue(_vertices.size());
  key.Add(_vertices.data(), _vertices.size() * sizeof(float));
}

void HudRenderer::Draw(int width, int height, RenderStats& stats) {
  stats.hudQuads = 0;
  if (!_icons) return;
  if (_font.loaded()) UploadGlyphs();
  UploadIcons(*_icons);
  Flush(width, height, stats);
}

void HudRenderer::Draw(const RenderList& list, int width, int height, RenderStats& stats) {
  Build(list, width, height);
  Draw(width, height, stats);
}

void HudRenderer::WarmUp(int width, int height) {
  _vertices.clear();
  _icons = nullptr;
  const Color white{1, 1, 1, 1};
  AddQuad(0, 0, 4, 4, 0, 0, 1, 1, white, kFont);
  AddQuad(4, 0, 8, 4, 0, 0, 1, 1, white, kIcons);
  RenderStats unused;
  Flush(width, height, unused);
  _vertices.clear();
}

void HudRenderer::Flush(int width, int height, RenderStats& stats) {
  if (_vertices.empty()) return;
  // A record of its own knows nothing of what other GL code set since.
  if (_gl == &_ownState) _ownState.Forget();
  const size_t bytes = _vertices.size() * sizeof(float);
  _gl->BindArrayBuffer(_vbo);
  if (bytes > _bufferBytes) {
    _bufferBytes = bytes * 2;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_bufferBytes), nullptr, GL_DYNAMIC_DRAW);
    _sentVertices.clear();
  }
  // Most frames show the HUD of the frame before: its corners stay in the
  // buffer. The copy is kept as large as the list it copies, so it never
  // grows by itself.
  if (_sentVertices != _vertices) {
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), _vertices.data());
    _sentVertices.reserve(_vertices.capacity());
    _sentVertices.assign(_vertices.begin(), _vertices.end());
  }

  _gl->SetDepthTest(false);
  _gl->SetCullFace(false);
  _gl->SetBlend(true);
  _gl->SetBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  _gl->UseProgram(_program.id());
  _gl->SetUniform(_screenUniform, glm::vec2{static_cast<float>(width), static_cast<float>(height)});
  glActiveTexture(GL_TEXTURE0);
  _gl->BindVertexArray(_vao);
  // In drawing order, each run of triangles that read the same texture is
  // one draw with that texture bound.
  const int vertexCount = static_cast<int>(_vertices.size() / kFloatsPerVertex);
  const auto samplerOf = [this](int vertex) {
    return _vertices[static_cast<size_t>(vertex) * kFloatsPerVertex + kSamplerFloat];
  };
  for (int first = 0; first < vertexCount;) {
    const float sampler = samplerOf(first);
    int end = first + 3;
    while (end < vertexCount && samplerOf(end) == sampler) end += 3;
    glBindTexture(GL_TEXTURE_2D, sampler == static_cast<float>(kFont) ? _fontTexture : _iconTexture);
    _gl->SetUniform(_samplerUniform, sampler);
    glDrawArrays(GL_TRIANGLES, first, end - first);
    ++stats.drawCalls;
    first = end;
  }
  if (_gl == &_ownState) {
    // Alone, it leaves GL as it found it for the code around it.
    glBindVertexArray(0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  stats.hudQuads = vertexCount / 6;
}

}  // namespace engine
