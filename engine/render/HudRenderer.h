#pragma once
// Draws the UI over the scene: every active ScreenRect's Image (a picture
// from the icon atlas or a plain rectangle, tinted; stretched panels keep
// their round corners; a fill below 1 grows from the left or sweeps round
// clockwise from the top) and Text (wrapped to the rectangle, centred, with a
// soft shadow so it reads on light skies). Whatever lies inside a button is
// drawn dimmed while the button is not interactable and darker while it is
// held. All of it goes out in one vertex buffer, in a draw call for each
// run of quads that read one texture (the font's coverage or the icon
// atlas). Sizes are authored in UI units (ScreenRect.h).
//
// Index: HudRenderer.cpp — shaders, Init, textures, quads and fills, text, Draw.

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/FrameKey.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlState.h"
#include "engine/render/IconAtlas.h"
#include "engine/render/RenderStats.h"
#include "engine/ui/ScreenRect.h"

namespace engine {

class RenderList;
class ProgramCache;
class Image;
class Text;

/// The UI pass.
class HudRenderer {
 public:
  /// The window size the authored sizes are meant for.
  static constexpr float kReferenceWidth = UiCanvas::kReferenceWidth, kReferenceHeight = UiCanvas::kReferenceHeight;

  HudRenderer() = default;
  HudRenderer(const HudRenderer&) = delete;
  HudRenderer& operator=(const HudRenderer&) = delete;
  ~HudRenderer();

  /// Finds and rasterises the HUD's font (no GL: any thread may do it); a
  /// missing font is logged and gives an atlas that is not loaded.
  static FontAtlas LoadFont();
  /// Makes the program and buffers and uploads the font that `font` gives
  /// (called once, after the program is built, so a font rasterised on
  /// another thread has the longest time to be ready); without a loaded
  /// font texts are not drawn. False only for GL faults.
  /// `programs` (if any) keeps the linked program between runs.
  bool Init(std::string* error, const std::function<FontAtlas()>& font = LoadFont,
            ProgramCache* programs = nullptr);
  /// Sets GL through `state`, the record the other passes of the context
  /// share (by default a record of its own, forgotten at each draw).
  void UseState(GlState* state) { _gl = state ? state : &_ownState; }
  /// Draws the UI of `list` on a drawable of that size: Build, then Draw.
  void Draw(const RenderList& list, int width, int height, RenderStats& stats);
  /// Lays out the UI of `list` on a drawable of that size into corners to
  /// draw (no GL). The pictures come from the scene's IconAtlas service,
  /// else from a built-in atlas.
  void Build(const RenderList& list, int width, int height);
  /// Mixes what Build made into the frame's key.
  void AddTo(FrameKey& key) const;
  /// Draws what Build made.
  void Draw(int width, int height, RenderStats& stats);
  /// Draws a small quad of each texture, so the driver prepares the pass
  /// before the first frame; what Build made is forgotten.
  void WarmUp(int width, int height);
  /// Whether texts can be drawn.
  bool hasFont() const { return _font.loaded(); }

  /// The tint a button's state lays over what lies inside it (white: none).
  static Color StateTint(const ScreenRect& rect);
  /// Whether text of this colour is drawn with the dark rim (light text is,
  /// so it reads on light skies and light pieces as well as on dark ones).
  static bool HasRim(const Color& text) { return 0.299f * text.r + 0.587f * text.g + 0.114f * text.b > 0.6f; }
  /// The rim's shade for fully opaque text (its alpha scales with the text's).
  static constexpr Color kRimShade{0.05f, 0.07f, 0.1f, 0.8f};

 private:
  enum Sampler : int { kFont = 0, kIcons = 1 };
  void UploadIcons(IconAtlas& icons);
  /// The glyphs rasterised since the last upload go into the font texture.
  void UploadGlyphs();
  void Flush(int width, int height, RenderStats& stats);
  void AddVertex(float x, float y, float u, float v, const Color& c, Sampler s);
  void AddQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
               const Color& c, Sampler s);
  void AddImage(const Image& image, PixelRect r, const Color& c, float scale);
  void AddRadial(const PixelRect& r, float u0, float v0, float u1, float v1, float fill, const Color& c);
  void AddSliced(const PixelRect& r, const Icon& icon, float corner, const Color& c);
  void AddText(const Text& text, const PixelRect& r, float scale, const Color& c);
  void AddLine(std::string_view line, float x, float baseline, float size, const Color& c);

  FontAtlas _font;
  GlState _ownState;
  GlState* _gl = &_ownState;
  GlProgram _program;
  unsigned _vao = 0, _vbo = 0, _fontTexture = 0, _iconTexture = 0;
  size_t _bufferBytes = 0;
  int _screenUniform = -1, _samplerUniform = -1;
  // The atlas the icon texture holds now, and at which version.
  const IconAtlas* _uploaded = nullptr;
  unsigned _uploadedVersion = 0;
  IconAtlas* _icons = nullptr;  // the atlas of the frame being drawn
  std::unique_ptr<IconAtlas> _builtIn;
  std::set<std::string, std::less<>> _missing;  // sprite names already reported
  std::vector<float> _vertices;
  std::vector<float> _sentVertices;  // what the vertex buffer holds now
  std::vector<uint8_t> _cellPixels;  // one picture on its way to the icon texture
  std::vector<const Icon*> _freshCells;
  std::vector<ScreenRect*> _sorted;
  std::vector<std::pair<size_t, size_t>> _lines;
};

}  // namespace engine
