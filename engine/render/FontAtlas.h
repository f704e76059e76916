#pragma once
// The HUD's font: one face rasterised once by FreeType into a single-channel
// atlas (printable Latin-1 and Latin Extended-A, enough for upper-cased
// European texts), with the metrics to lay out a line. The face is found
// through fontconfig (DejaVu Sans Bold by default). CPU only: the GL renderer
// uploads the atlas.

#include <cstdint>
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

/// A rasterised font face.
class FontAtlas {
 public:
  /// The file of the best font for a fontconfig pattern ("DejaVu Sans:bold"),
  /// or empty with `error` set.
  static std::string FindFont(const std::string& pattern, std::string* error);
  /// Rasterises the face in `file` at `pixelSize`; false with `error` set.
  bool Load(const std::string& file, int pixelSize, std::string* error);

  /// The glyph of a code point; '?' for code points the atlas lacks.
  const Glyph& Find(uint32_t codepoint) const;
  /// The width of a UTF-8 text in atlas pixels.
  float Measure(std::string_view utf8) const;
  /// Decodes the next code point of `utf8` at `at` (advancing it); U+FFFD for bad bytes.
  static uint32_t NextCodepoint(std::string_view utf8, size_t& at);

  bool loaded() const { return _loaded; }
  /// Frees the coverage bitmap once the GPU holds it; the glyphs and
  /// measures stay (pixels() is empty afterwards).
  void ReleasePixels() { std::vector<uint8_t>().swap(_pixels); }
  int pixelSize() const { return _pixelSize; }
  /// Distance from one baseline to the next, in atlas pixels.
  float lineHeight() const { return _lineHeight; }
  /// Height of capitals above the baseline, in atlas pixels.
  float capHeight() const { return _capHeight; }
  int width() const { return _width; }
  int height() const { return _height; }
  /// One byte of coverage per atlas pixel, top row first.
  const std::vector<uint8_t>& pixels() const { return _pixels; }
  /// The middle of a block of full coverage, for plain rectangles.
  float whiteU() const { return _whiteU; }
  float whiteV() const { return _whiteV; }

  static constexpr uint32_t kFirst = 32;
  static constexpr uint32_t kLast = 383;

 private:
  std::vector<Glyph> _glyphs;  // kFirst…kLast
  std::vector<uint8_t> _pixels;
  int _width = 0, _height = 0, _pixelSize = 0;
  float _lineHeight = 0, _capHeight = 0;
  float _whiteU = 0, _whiteV = 0;
  bool _loaded = false;
};

}  // namespace engine
