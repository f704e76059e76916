// The HUD's font rasterises each glyph the first time a text asks for it:
// a glyph is rasterised once, lands in its own place in the atlas, and
// every glyph of the range finds room. (With the window tests: fontconfig,
// which finds the face, keeps allocations to the end of the process.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/FontAtlas.h"

namespace {

using engine::AtlasPatch;
using engine::FontAtlas;

class FontAtlasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    const std::string file = FontAtlas::FindFont("DejaVu Sans:bold", &error);
    ASSERT_FALSE(file.empty()) << error;
    ASSERT_TRUE(font.Load(file, 64, &error)) << error;
  }
  FontAtlas font;
};

bool Overlap(const AtlasPatch& a, const AtlasPatch& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST_F(FontAtlasTest, AGlyphIsRasterisedOnceWhenFirstAskedFor) {
  const int atStart = font.rasterised();
  EXPECT_LE(atStart, 2) << "only the capitals' measure and the stand-in '?' before any text";
  font.TakePatches();
  const engine::Glyph& a = font.Find('A');
  EXPECT_GT(a.advance, 0);
  EXPECT_EQ(font.Measure("AAA"), 3 * a.advance);
  EXPECT_EQ(font.rasterised(), atStart + 1);
  const std::vector<AtlasPatch> patches = font.TakePatches();
  ASSERT_EQ(patches.size(), 1u) << "the one new glyph goes to the texture, once";
  EXPECT_EQ(patches[0].width, a.width);
  EXPECT_EQ(patches[0].height, a.height);
  EXPECT_FLOAT_EQ(a.u0, static_cast<float>(patches[0].x) / static_cast<float>(font.width()));
  EXPECT_FLOAT_EQ(a.v0, static_cast<float>(patches[0].y) / static_cast<float>(font.height()));
  EXPECT_TRUE(font.TakePatches().empty());
}

TEST_F(FontAtlasTest, EveryGlyphOfTheRangeFindsItsOwnPlace) {
  std::vector<AtlasPatch> patches = font.TakePatches();
  for (uint32_t cp = FontAtlas::kFirst; cp <= FontAtlas::kLast; ++cp) font.Find(cp);
  for (AtlasPatch& p : font.TakePatches()) patches.push_back(std::move(p));
  // (Code points the face lacks show its empty box; only a full atlas would show '?'.)
  EXPECT_EQ(font.rasterised(), static_cast<int>(FontAtlas::kLast - FontAtlas::kFirst + 1));
  for (size_t i = 0; i < patches.size(); ++i) {
    const AtlasPatch& p = patches[i];
    ASSERT_GE(p.x, 1);
    ASSERT_GE(p.y, 1);
    ASSERT_LE(p.x + p.width, font.width() - 1);
    ASSERT_LE(p.y + p.height, font.height() - 1);
    ASSERT_EQ(p.coverage.size(), static_cast<size_t>(p.width * p.height));
    for (size_t j = 0; j < i; ++j) ASSERT_FALSE(Overlap(p, patches[j])) << "patches " << i << " and " << j;
  }
  // Code points outside the range stand as '?'.
  EXPECT_EQ(&font.Find(0x4E00), &font.Find('?'));
  EXPECT_EQ(&font.Find(10), &font.Find('?'));
}

}  // namespace
