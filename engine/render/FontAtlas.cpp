#include "engine/render/FontAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace engine {

bool FontAtlas::Load(const std::string& file, int pixelSize, std::string* error) {
  FT_Library ft = nullptr;
  if (FT_Init_FreeType(&ft)) {
    if (error) *error = "FreeType could not start";
    return false;
  }
  FT_Face face = nullptr;
  if (FT_New_Face(ft, file.c_str(), 0, &face)) {
    if (error) *error = "cannot read the font file " + file;
    FT_Done_FreeType(ft);
    return false;
  }
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
  _pixelSize = pixelSize;
  _lineHeight = static_cast<float>(face->size->metrics.height) / 64.0f;

  // Shelf packing: glyphs left to right in rows as tall as the tallest so far.
  _width = 1024;
  const int pad = 2;
  std::vector<std::vector<uint8_t>> bitmaps(kLast - kFirst + 1);
  _glyphs.assign(kLast - kFirst + 1, Glyph{});
  int x = pad + 8, y = pad, rowHeight = 8;  // the first 8×8 cell stays white
  std::vector<std::pair<int, int>> places(_glyphs.size());
  for (uint32_t cp = kFirst; cp <= kLast; ++cp) {
    Glyph& g = _glyphs[cp - kFirst];
    if (FT_Load_Char(face, cp, FT_LOAD_RENDER)) continue;
    const FT_GlyphSlot slot = face->glyph;
    g.width = static_cast<int>(slot->bitmap.width);
    g.height = static_cast<int>(slot->bitmap.rows);
    g.bearingX = slot->bitmap_left;
    g.bearingY = slot->bitmap_top;
    g.advance = static_cast<float>(slot->advance.x) / 64.0f;
    if (cp == 'H') _capHeight = static_cast<float>(g.bearingY);
    auto& bitmap = bitmaps[cp - kFirst];
    bitmap.resize(static_cast<size_t>(g.width) * static_cast<size_t>(g.height));
    for (int row = 0; row < g.height; ++row) {
      const uint8_t* src = slot->bitmap.buffer + row * slot->bitmap.pitch;
      std::copy(src, src + g.width, bitmap.begin() + row * g.width);
    }
    if (x + g.width + pad > _width) {
      x = pad;
      y += rowHeight + pad;
      rowHeight = 0;
    }
    places[cp - kFirst] = {x, y};
    x += g.width + pad;
    rowHeight = std::max(rowHeight, g.height);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(ft);

  _height = 1;
  while (_height < y + rowHeight + pad) _height *= 2;
  _pixels.assign(static_cast<size_t>(_width) * static_cast<size_t>(_height), 0);
  for (int row = pad; row < pad + 8; ++row) {
    std::fill_n(_pixels.begin() + row * _width + pad, 8, uint8_t{255});
  }
  _whiteU = (pad + 4.0f) / static_cast<float>(_width);
  _whiteV = (pad + 4.0f) / static_cast<float>(_height);
  for (size_t i = 0; i < _glyphs.size(); ++i) {
    Glyph& g = _glyphs[i];
    const auto [gx, gy] = places[i];
    for (int row = 0; row < g.height; ++row) {
      std::copy_n(bitmaps[i].begin() + row * g.width, g.width,
                  _pixels.begin() + (gy + row) * _width + gx);
    }
    g.u0 = static_cast<float>(gx) / static_cast<float>(_width);
    g.v0 = static_cast<float>(gy) / static_cast<float>(_height);
    g.u1 = static_cast<float>(gx + g.width) / static_cast<float>(_width);
    g.v1 = static_cast<float>(gy + g.height) / static_cast<float>(_height);
  }
  if (_capHeight == 0) _capHeight = 0.7f * static_cast<float>(pixelSize);
  _loaded = true;
  return true;
}

const Glyph& FontAtlas::Find(uint32_t codepoint) const {
  if (codepoint < kFirst || codepoint > kLast || _glyphs[codepoint - kFirst].advance == 0) {
    codepoint = '?';
  }
  return _glyphs[codepoint - kFirst];
}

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
