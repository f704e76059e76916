// The warm-up prepares the first frame's pipelines before the game shows;
// the see-through pieces' pipeline follows in the second frame, drawn
// before that frame's clear. Every frame still shows only its own picture:
// its pieces where they are, and nothing of the warm-up's specks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "OffscreenStage.h"
#include "engine/core/MeshData.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace {

using engine::Color;

constexpr int kWidth = 96, kHeight = 96;
const Color kSky{0.2f, 0.4f, 0.6f, 1};

class WarmUpFrames : public gyrel::window_test::OffscreenStage {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenStage(kWidth, kHeight, kSky));
    AddMainCamera();
  }

  void Piece(const engine::Vector3& at, const Color& color) {
    engine::Object& o = scene.CreateObject("Piece");
    o.transform().SetPosition(at);
    const auto material = std::make_shared<engine::Material>("Glass", color);
    auto& r = o.AddComponent<engine::MeshRenderer>(box, material->name());
    r.SetSharedMaterial(material);
  }

  // The colour at drawable pixel (x, y), 0…255 a channel, bottom row first.
  std::vector<int> Pixel(int x, int y) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(renderer->ReadPixels(rgba, w, h));
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }

  std::shared_ptr<const engine::MeshData> box = std::make_shared<engine::MeshData>(engine::mesh::Box({2, 2, 2}));
};

}  // namespace

TEST_F(WarmUpFrames, TheFramesAfterTheWarmUpShowTheirOwnPiecesAndNoSpeckOfIt) {
  // A see-through piece left of the middle; the middle, where the warm-up
  // draws its specks, shows only the sky.
  Piece({3, 0, 0}, Color{1, 0, 0, 0.5f});
  renderer->WarmUp(kWidth, kHeight);
  ASSERT_TRUE(renderer->seeThroughLeft());
  const std::vector<int> sky{51, 102, 153};
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    renderer->Render(scene, list, &materials, kWidth, kHeight);
    const std::vector<int> middle = Pixel(kWidth / 2, kHeight / 2);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(middle[k], sky[k], 2) << "channel " << k << " of the middle";
    // Half red over the sky, lit: red well above the sky's, blue below it.
    const glm::vec4 clip = renderer->view().viewProjection * glm::vec4(3, 0, 0, 1);
    const int x = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * kWidth);
    const std::vector<int> glass = Pixel(x, kHeight / 2);
    EXPECT_GT(glass[0], sky[0] + 40) << "the see-through piece is missing";
    EXPECT_LT(glass[2], sky[2] - 40) << "the see-through piece is missing";
  }
  EXPECT_FALSE(renderer->seeThroughLeft()) << "the second frame warms the see-through pieces";
}
