// The HUD draws each run of quads that read one texture (the font's coverage
// or the icon atlas) as one draw with that texture bound: plain rectangles
// keep their colour, text over them keeps the shape of its letters, and a
// rectangle drawn after the text lies over it.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "OffscreenStage.h"
#include "engine/core/Object.h"
#include "engine/render/IconAtlas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScreenRect.h"
#include "engine/ui/Text.h"

namespace {

using engine::Color;

constexpr int kWidth = 320, kHeight = 240;

class HudTextures : public gyrel::window_test::OffscreenStage {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenStage(kWidth, kHeight, Color{0, 0, 0, 1})); }

  // A rectangle between two corners given as fractions of the window.
  engine::Object& Rect(float x0, float y0, float x1, float y1, int order) {
    engine::Object& o = scene.CreateObject("Rect");
    auto& r = o.AddComponent<engine::ScreenRect>();
    r.anchorMin = {x0, y0, 0};
    r.anchorMax = {x1, y1, 0};
    r.drawOrder = order;
    return o;
  }

  void ReadBack() { ASSERT_TRUE(renderer->ReadPixels(rgba, w, h)); }
  // The colour at a point given as fractions of the window (from the bottom left).
  Color PixelAt(float fx, float fy) const {
    const int x = static_cast<int>(fx * static_cast<float>(w)), y = static_cast<int>(fy * static_cast<float>(h));
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
    return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, 1};
  }

  // How many pixels of a region (fractions of the window) are blue, and how many red.
  std::pair<int, int> BlueAndRed(float x0, float x1, float y0, float y1) const {
    int blue = 0, red = 0;
    for (float fx = x0; fx < x1; fx += 1.0f / kWidth) {
      for (float fy = y0; fy < y1; fy += 1.0f / kHeight) {
        const Color c = PixelAt(fx, fy);
        blue += Bluish(c);
        red += Reddish(c);
      }
    }
    return {blue, red};
  }

  static bool Reddish(const Color& c) { return c.r > 0.6f && c.g < 0.2f && c.b < 0.2f; }
  static bool Greenish(const Color& c) { return c.g > 0.6f && c.r < 0.2f && c.b < 0.2f; }
  static bool Bluish(const Color& c) { return c.b > 0.6f && c.r < 0.2f && c.g < 0.2f; }

  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
};

}  // namespace

TEST_F(HudTextures, RectanglesTextAndARectangleOverItAreThreeDrawsThatKeepTheirColoursAndShapes) {
  // A red panel, dark blue text on it (no rim: the rim is for light text),
  // then a green panel that covers the right half of the text.
  Rect(0, 0, 0.5f, 1, 0).AddComponent<engine::Image>().color = Color{1, 0, 0, 1};
  engine::Text& text = Rect(0.05f, 0.2f, 0.45f, 0.8f, 1).AddComponent<engine::Text>();
  text.SetText("HH");
  text.fontSize = 400;
  text.color = Color{0, 0, 1, 1};
  Rect(0.25f, 0.1f, 0.7f, 0.9f, 2).AddComponent<engine::Image>().color = Color{0, 1, 0, 1};

  renderer->Render(scene, list, &materials, kWidth, kHeight);
  ReadBack();
  const engine::RenderStats& s = renderer->stats();
  EXPECT_EQ(s.drawCalls - s.sceneDrawCalls, 3) << "panel, text, panel: one draw for each run of one texture";

  EXPECT_TRUE(Reddish(PixelAt(0.02f, 0.05f))) << "the red panel outside the text";
  EXPECT_TRUE(Greenish(PixelAt(0.5f, 0.5f))) << "the green panel over the text";
  EXPECT_TRUE(Greenish(PixelAt(0.3f, 0.5f))) << "the text drawn over the panel that lies above it";
  // Where the text shows (the left of it), both letters' strokes and the red
  // between them: coverage from the font, not solid squares.
  const auto [blue, red] = BlueAndRed(0.05f, 0.25f, 0.3f, 0.7f);
  EXPECT_GT(blue, 100) << "no letter strokes";
  EXPECT_GT(red, 100) << "the letters are drawn as solid boxes";
}

TEST_F(HudTextures, APictureDrawnAfterTextKeepsItsOwnColours) {
  // Each run tells the shader which texture it reads: a picture after a run
  // of text must not be read as the font's coverage (its red alone).
  engine::IconAtlas icons;
  ASSERT_TRUE(icons.AddBall("Green", Color{0, 1, 0, 1}, Color{0, 1, 0, 1}, Color{0, 1, 0, 1}));
  scene.SetService(&icons);
  engine::Text& text = Rect(0, 0, 0.5f, 1, 0).AddComponent<engine::Text>();
  text.SetText("H");
  text.fontSize = 200;
  auto& picture = Rect(0.5f, 0, 1, 1, 1).AddComponent<engine::Image>();
  picture.sprite = "Green";
  picture.preserveAspect = true;

  renderer->Render(scene, list, &materials, kWidth, kHeight);
  ReadBack();
  const Color middle = PixelAt(0.75f, 0.5f);
  EXPECT_GT(middle.g, 0.5f) << "the picture lost its green";
  EXPECT_LT(middle.r, 0.5f * middle.g);
  EXPECT_LT(middle.b, 0.5f * middle.g);
  scene.SetService<engine::IconAtlas>(nullptr);
}

// Glyphs and pictures are made when a text or an image first asks for them:
// ones first shown in a later frame reach the textures the HUD already
// uploaded (the letters have their strokes, the picture its shape).
TEST_F(HudTextures, GlyphsAndPicturesFirstDrawnInALaterFrameShow) {
  engine::IconAtlas icons(engine::IconAtlas::Painting::AsDrawn);
  scene.SetService(&icons);
  Rect(0, 0, 1, 1, 0).AddComponent<engine::Image>().color = Color{1, 0, 0, 1};
  renderer->Render(scene, list, &materials, kWidth, kHeight);

  engine::Text& text = Rect(0.05f, 0.2f, 0.45f, 0.8f, 1).AddComponent<engine::Text>();
  text.SetText("WM");
  text.fontSize = 400;
  text.color = Color{0, 0, 1, 1};
  auto& disc = Rect(0.6f, 0.3f, 0.9f, 0.7f, 1).AddComponent<engine::Image>();
  disc.sprite = "disc";
  disc.preserveAspect = true;
  disc.color = Color{0, 1, 0, 1};
  renderer->Render(scene, list, &materials, kWidth, kHeight);
  ReadBack();
  scene.SetService<engine::IconAtlas>(nullptr);

  const auto [blue, red] = BlueAndRed(0.05f, 0.45f, 0.3f, 0.7f);
  EXPECT_GT(blue, 100) << "the new letters left out";
  EXPECT_GT(red, 100) << "the new letters drawn as solid boxes";
  EXPECT_TRUE(Greenish(PixelAt(0.75f, 0.5f))) << "the middle of the disc";
  // The disc is round: the corner of its square stays the panel's red.
  const float side = 0.4f * kHeight / kWidth;
  EXPECT_TRUE(Reddish(PixelAt(0.75f - side * 0.48f, 0.5f - 0.4f * 0.48f))) << "the disc drawn as a square";
}
