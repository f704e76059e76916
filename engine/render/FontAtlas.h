#pragma once
// The HUD's font: one face rasterised by FreeType into a single-channel
// atlas (printable Latin-1 and Latin Extended-A, enough for upper-cased
// European texts), with the metrics to lay out a line. Each glyph is
// rasterised the first time a text asks for it, so a start-up pays for the
// few glyphs its first screen shows rather than for all 352. The face is
// found through fontconfig (DejaVu Sans Bold by default). CPU only: the GL
// renderer uploads each new glyph's bitmap into its place in the atlas.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Where one glyph sits in the atlas and how it advances the pen.
struct Glyph {
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  ///< atlas texture coordinates
  int width = 0, height = 0;             ///< bitmap size in atlas pixels
  int bearingX = 0, bearingY = 0;        ///< from the pen to the bitmap's top left
  float advance = 0;                     ///< pen advance in atlas pixels
};

/// Pixels rasterised into the atlas and not yet taken by the texture.
struct AtlasPatch {
  int x = 0, y = 0, width = 0, height = 0;  ///< the place in the atlas, in pixels
  std::vector<uint8_t> coverage;            ///< one byte a pixel, top row first
};

/// A rasterised font face.
class FontAtlas {
 public:
  FontAtlas();
  FontAtlas(FontAtlas&&) noexcept;
  FontAtlas& operator=(FontAtlas&&) noexcept;
  ~FontAtlas();

  /// The file of the best font for a fontconfig pattern ("DejaVu Sans:bold"),
  /// or empty with `error` set.
  static std::string FindFont(const std::string& pattern, std::string* error);
  /// Opens the face in `file` at `pixelSize` (glyphs are rasterised as they
  /// are asked for); false with `error` set.
  bool Load(const std::string& file, int pixelSize, std::string* error);

  /// The glyph of a code point, rasterised now if it is the first time; '?'
  /// for code points outside the atlas's range.
  const Glyph& Find(uint32_t codepoint) const;
  /// The width of a UTF-8 text in atlas pixels.
  float Measure(std::string_view utf8) const;
  /// Decodes the next code point of `utf8` at `at` (advancing it); U+FFFD for bad bytes.
  static uint32_t NextCodepoint(std::string_view utf8, size_t& at);

  /// The pixels rasterised since the last call (the white block and the new
  /// glyphs), each for its place in the atlas; the rest of the atlas is clear.
  std::vector<AtlasPatch> TakePatches() const;

  bool loaded() const { return _loaded; }
  int pixelSize() const { return _pixelSize; }
  /// Distance from one baseline to the next, in atlas pixels.
  float lineHeight() const { return _lineHeight; }
  /// Height of capitals above the baseline, in atlas pixels.
  float capHeight() const { return _capHeight; }
  int width() const { return kWidth; }
  int height() const { return kHeight; }
  /// The middle of a block of full coverage, for plain rectangles.
  float whiteU() const { return _whiteU; }
  float whiteV() const { return _whiteV; }
  /// How many glyphs have been rasterised so far.
  int rasterised() const { return _rasterised; }

  static constexpr uint32_t kFirst = 32;
  static constexpr uint32_t kLast = 383;
  /// The atlas's size in pixels: room for every glyph of the range at 64
  /// pixels; a glyph that finds no room left shows as '?'.
  static constexpr int kWidth = 1024;
  static constexpr int kHeight = 1024;

 private:
  struct Face;
  enum class State : uint8_t { Unknown, Ready, Missing };
  void Rasterise(uint32_t codepoint) const;

  std::unique_ptr<Face> _face;
  mutable std::vector<Glyph> _glyphs;  // kFirst…kLast
  mutable std::vector<State> _states;
  mutable std::vector<AtlasPatch> _patches;
  // Shelf packing: glyphs left to right in rows as tall as the tallest so far.
  mutable int _penX = 0, _penY = 0, _rowHeight = 0;
  mutable int _rasterised = 0;
  int _pixelSize = 0;
  float _lineHeight = 0, _capHeight = 0;
  float _whiteU = 0, _whiteV = 0;
  bool _loaded = false;
};

}  // namespace engine
