/*
 * Turns text into glyph cells of a shared coverage atlas, rasterising on demand. Load opens the
 * face, queues the white block and sets the pen; from then on Find rasterises a code point at its
 * first request, and Rasterise places it at the pen and queues its pixels until TakePatches hands
 * them over. Measure decodes UTF-8 and sums advances through the same Find, so measuring a text
 * also fills the atlas.
 */
#include "engine/render/FontAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace engine {

namespace {
constexpr int kPad = 2;        // clear pixels round each glyph, so filtering never reaches the next
constexpr int kWhiteSide = 8;  // the block of full coverage in the top left corner
}  // namespace

// The open FreeType face the glyphs are rasterised from.
struct FontAtlas::Face {
  // The face belongs to the library, so it must be released first: FT_Done_FreeType destroys the
  // faces that are still open.
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~Face() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

// Defined here because unique_ptr needs the complete Face to destroy it, and the header only
// declares that type.
FontAtlas::FontAtlas() = default;
FontAtlas::FontAtlas(FontAtlas&&) noexcept = default;
FontAtlas& FontAtlas::operator=(FontAtlas&&) noexcept = default;
FontAtlas::~FontAtlas() = default;

bool FontAtlas::Load(const std::string& file, int pixelSize, std::string* error) {
  auto face = std::make_unique<Face>();
  if (FT_Init_FreeType(&face->library)) {
    if (error) *error = "FreeType could not start";
    return false;
  }
  if (FT_New_Face(face->library, file.c_str(), 0, &face->face)) {
    if (error) *error = "cannot read the font file " + file;
    return false;
  }
  FT_Set_Pixel_Sizes(face->face, 0, static_cast<FT_UInt>(pixelSize));
  // Members change only from here on, so a load that fails above leaves an earlier font usable.
  _face = std::move(face);
  _pixelSize = pixelSize;
  // FreeType gives metrics in 1/64 pixel: 1216 means 19 pixels.
  _lineHeight = static_cast<float>(_face->face->size->metrics.height) / 64.0f;
  _glyphs.assign(kLast - kFirst + 1, Glyph{});
  _states.assign(kLast - kFirst + 1, State::Unknown);
  _patches.clear();
  _rasterised = 0;

  // The first cell stays white, for plain rectangles.
  _patches.push_back({kPad, kPad, kWhiteSide, kWhiteSide,
                      std::vector<uint8_t>(static_cast<size_t>(kWhiteSide * kWhiteSide), 255)});
  // The block's centre, (2 + 4) / 1024, lies four pixels from its edges, so filtering reads full
  // coverage only.
  _whiteU = (kPad + kWhiteSide / 2.0f) / static_cast<float>(kWidth);
  _whiteV = (kPad + kWhiteSide / 2.0f) / static_cast<float>(kHeight);
  _penX = kPad + kWhiteSide + kPad;
  _penY = kPad;
  _rowHeight = kWhiteSide;
  // Must come before the Find calls below, which return an empty glyph until it is set.
  _loaded = true;
  // The capitals' height lays out every line; '?' stands in for what is missing.
  _capHeight = static_cast<float>(Find('H').bearingY);
  if (_capHeight == 0) _capHeight = 0.7f * static_cast<float>(pixelSize);
  Find('?');
  return true;
}

// Needs a loaded face and `cp` within kFirst…kLast, as it indexes the tables unchecked; Find
// ensures both.
void FontAtlas::Rasterise(uint32_t cp) const {
  const size_t i = cp - kFirst;
  // Set first, so both early returns leave the glyph Missing and it is not tried again.
  _states[i] = State::Missing;
  if (FT_Load_Char(_face->face, cp, FT_LOAD_RENDER)) return;
  const FT_GlyphSlot slot = _face->face->glyph;
  Glyph g;
  g.width = static_cast<int>(slot->bitmap.width);
  g.height = static_cast<int>(slot->bitmap.rows);
  g.bearingX = slot->bitmap_left;
  g.bearingY = slot->bitmap_top;
  g.advance = static_cast<float>(slot->advance.x) / 64.0f;
  // A glyph that would cross the right edge starts a new row below the tallest one of this row.
  if (_penX + g.width + kPad > kWidth) {
    _penX = kPad;
    _penY += _rowHeight + kPad;
    _rowHeight = 0;
  }
  if (_penY + g.height + kPad > kHeight) return;  // no room left: shown as '?'
  const int x = _penX, y = _penY;
  _penX += g.width + kPad;
  _rowHeight = std::max(_rowHeight, g.height);
  AtlasPatch patch{x, y, g.width, g.height, std::vector<uint8_t>(static_cast<size_t>(g.width) * g.height)};
  for (int row = 0; row < g.height; ++row) {
    // The pitch can exceed the width, so rows are copied one by one without their padding.
    const uint8_t* src = slot->bitmap.buffer + row * slot->bitmap.pitch;
    std::copy(src, src + g.width, patch.coverage.begin() + row * g.width);
  }
  // A space has no pixels to upload but still becomes Ready, with its advance.
  if (!patch.coverage.empty()) _patches.push_back(std::move(patch));
  g.u0 = static_cast<float>(x) / static_cast<float>(kWidth);
  g.v0 = static_cast<float>(y) / static_cast<float>(kHeight);
  g.u1 = static_cast<float>(x + g.width) / static_cast<float>(kWidth);
  g.v1 = static_cast<float>(y + g.height) / static_cast<float>(kHeight);
  _glyphs[i] = g;
  _states[i] = State::Ready;
  ++_rasterised;
}

std::vector<AtlasPatch> FontAtlas::TakePatches() const {
  std::vector<AtlasPatch> taken;
  taken.swap(_patches);
  return taken;
}

const Glyph& FontAtlas::Find(uint32_t codepoint) const {
  static const Glyph kNone;
  if (!_loaded) return kNone;
  if (codepoint < kFirst || codepoint > kLast) codepoint = '?';
  if (_states[codepoint - kFirst] == State::Unknown) Rasterise(codepoint);
  // A glyph without an advance also becomes '?'; if '?' itself is missing, its default, empty
  // entry is returned.
  if (_states[codepoint - kFirst] != State::Ready || _glyphs[codepoint - kFirst].advance == 0) {
    codepoint = '?';
    if (_states[codepoint - kFirst] == State::Unknown) Rasterise(codepoint);
  }
  return _glyphs[codepoint - kFirst];
}

// Needs `at` < s.size(), and moves it on by at least one byte, so loops end. Bytes C3 89 give 3 <<
// 6 | 9 = 0xC9.
uint32_t FontAtlas::NextCodepoint(std::string_view s, size_t& at) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  const uint8_t b0 = byte(at++);
  if (b0 < 0x80) return b0;
  int extra = 0;
  uint32_t cp = 0;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    cp = b0 & 0x07;
  } else {
    return 0xFFFD;
  }
  for (int i = 0; i < extra; ++i) {
    // The offending byte is not consumed, so decoding resumes with it as a new start.
    if (at >= s.size() || (byte(at) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (byte(at++) & 0x3F);
  }
  return cp;
}

float FontAtlas::Measure(std::string_view utf8) const {
  float w = 0;
  for (size_t at = 0; at < utf8.size();) w += Find(NextCodepoint(utf8, at)).advance;
  return w;
}

}  // namespace engine
