#pragma once
// Draws the HUD over the scene: every active ScreenRect's Image (a tinted
// rectangle, filled from the left by its fill amount) and Text (wrapped to
// the rectangle, centred, with a soft shadow so it reads on light skies).
// All of it goes out in one draw call from one atlas texture. Font sizes are
// authored for a 540 × 960 window and scale with the window.

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/GlProgram.h"
#include "engine/render/RenderStats.h"

namespace engine {

class RenderList;
class ScreenRect;
class Text;

/// The HUD pass.
class HudRenderer {
 public:
  /// The window size the authored font sizes are meant for.
  static constexpr float kReferenceWidth = 540, kReferenceHeight = 960;

  HudRenderer() = default;
  HudRenderer(const HudRenderer&) = delete;
  HudRenderer& operator=(const HudRenderer&) = delete;
  ~HudRenderer();

  /// Makes the program and buffers and loads the font; a missing font is
  /// logged once and leaves texts undrawn (false only for GL faults).
  bool Init(std::string* error);
  /// Draws the HUD of `list` on a drawable of that size.
  void Draw(const RenderList& list, int width, int height, RenderStats& stats);
  /// Whether texts can be drawn.
  bool hasFont() const { return _font.loaded(); }

 private:
  void AddQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
               const Color& c);
  void AddText(const Text& text, float x0, float y0, float x1, float y1, float scale);
  void AddLine(std::string_view line, float x, float baseline, float size, const Color& c);

  FontAtlas _font;
  GlProgram _program;
  unsigned _vao = 0, _vbo = 0, _texture = 0;
  size_t _bufferBytes = 0;
  int _screenUniform = -1;
  std::vector<float> _vertices;
  std::vector<ScreenRect*> _sorted;
  std::vector<std::pair<size_t, size_t>> _lines;
};

}  // namespace engine
