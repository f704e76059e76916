// The effects' two blendings, drawn over the sky: a see-through sprite
// covers what lies behind it by its alpha, an additive one leaves it whole
// and adds its light.
#include <gtest/gtest.h>

#include <vector>

#include "OffscreenStage.h"
#include "engine/core/Object.h"
#include "engine/render/ParticleEmitter.h"

namespace {

using engine::Color;

constexpr int kWidth = 64, kHeight = 64;
const Color kSky{0.2f, 0.4f, 0.6f, 1};

class EffectsBlending : public gyrel::window_test::OffscreenStage {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenStage(kWidth, kHeight, kSky)); }

  // One large square sprite of `color` at the middle of the default view.
  engine::ParticleEmitter& Sprite(const Color& color) {
    engine::Object& o = scene.CreateObject("Sparks");
    auto& e = o.AddComponent<engine::ParticleEmitter>();
    e.shape = engine::ParticleEmitter::Shape::Square;
    e.startSize = 4;
    e.startLifetime = 10;
    e.startColorMin = e.startColorMax = color;
    e.rate = 0;
    e.Emit(1);
    return e;
  }

  // The colour at the middle of the frame, 0…255 a channel.
  std::vector<int> Middle() {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(renderer->ReadPixels(rgba, w, h));
    const size_t i = (static_cast<size_t>(h / 2) * static_cast<size_t>(w) + static_cast<size_t>(w / 2)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
};

}  // namespace

TEST_F(EffectsBlending, ASeeThroughSpriteCoversTheSkyByItsAlphaAndAnAdditiveOneAddsItsLight) {
  const Color red{1, 0, 0, 0.5f};
  struct Case {
    bool additive;
    std::vector<int> expected;  // sky 51,102,153 and half of full red
  } cases[] = {
      {false, {153, 51, 77}},  // 0.5 red + 0.5 sky
      {true, {178, 102, 153}},  // sky + 0.5 red
  };
  engine::ParticleEmitter& sparks = Sprite(red);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.additive ? "additive" : "alpha-blended");
    sparks.additive = c.additive;
    renderer->effects().Advance(1.0f / 60);
    renderer->Render(scene, list, &materials, kWidth, kHeight);
    ASSERT_EQ(renderer->effects().batches().size(), 1u) << "the sprite was drawn";
    const std::vector<int> got = Middle();
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], c.expected[k], 2) << "channel " << k;
  }
}
