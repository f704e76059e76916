// Pieces that share a material and a mesh are drawn together, one draw call
// for all of them, each still in its own place and colour; a piece so far
// that the fog has turned it wholly into sky is not drawn at all; a frame
// that would look as the one drawn last is not drawn again.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <vector>

#include "OffscreenStage.h"
#include "engine/backend/sdl/SdlWindow.h"
#include "engine/core/MeshData.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderList.h"

namespace {

using engine::Color;

constexpr int kWidth = 320, kHeight = 240;

class InstancedDraw : public gyrel::window_test::OffscreenStage {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenStage(kWidth, kHeight, kSky));
    AddMainCamera();
  }

  // A unit box at `at` with the material `material`, in `tint` if given.
  engine::MeshRenderer& Piece(const engine::Vector3& at, const std::shared_ptr<engine::Material>& material,
                              const Color* tint = nullptr) {
    engine::Object& o = scene.CreateObject("Piece");
    o.transform().SetPosition(at);
    auto& r = o.AddComponent<engine::MeshRenderer>(box, material->name());
    r.SetSharedMaterial(material);
    if (tint) {
      engine::MaterialPropertyBlock block;
      block.SetColor(engine::Material::kColor, *tint);
      r.SetPropertyBlock(block);
    }
    return r;
  }

  // The colour drawn where world point `p` lands on screen.
  Color PixelAt(const engine::Vector3& p) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(renderer->ReadPixels(rgba, w, h));
    const glm::vec4 clip = renderer->view().viewProjection * glm::vec4(p, 1);
    const int x = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(w));
    const int y = static_cast<int>((clip.y / clip.w * 0.5f + 0.5f) * static_cast<float>(h));  // bottom row first
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
    return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, 1};
  }

  static bool Reddish(const Color& c) { return c.r > 0.3f && c.g < 0.1f && c.b < 0.1f; }
  static bool Greenish(const Color& c) { return c.g > 0.3f && c.r < 0.1f && c.b < 0.1f; }
  static bool Bluish(const Color& c) { return c.b > 0.3f && c.r < 0.1f && c.g < 0.1f; }

  static constexpr Color kSky{0, 0, 0, 1};
  std::shared_ptr<const engine::MeshData> box = std::make_shared<engine::MeshData>(engine::mesh::Box({1, 1, 1}));
};

}  // namespace

TEST_F(InstancedDraw, PiecesOfOneMaterialAndMeshAreOneDrawCallEachInItsOwnPlaceAndColour) {
  const auto wall = std::make_shared<engine::Material>("Wall", Color{1, 0, 0, 1});
  const auto obstacle = std::make_shared<engine::Material>("Obstacle", Color{0, 0, 1, 1});
  const Color green{0, 1, 0, 1};
  const std::vector<engine::Vector3> walls{{-4, 1.5f, 0}, {-2, 1.5f, 0}, {0, 1.5f, 0}, {2, 1.5f, 0}, {4, 1.5f, 0}};
  const std::vector<engine::Vector3> obstacles{{-3, -1.5f, 0}, {3, -1.5f, 0}};
  for (const auto& at : walls) Piece(at, wall);
  Piece(obstacles[0], obstacle);
  Piece(obstacles[1], obstacle, &green);  // its own colour, still in the same draw

  renderer->Render(scene, list, &materials, kWidth, kHeight);
  const engine::RenderStats& s = renderer->stats();
  EXPECT_EQ(s.sceneDrawCalls, 2);
  EXPECT_EQ(s.sceneInstances, 7);
  EXPECT_EQ(s.materialChanges, 2);
  EXPECT_EQ(s.meshChanges, 2);
  EXPECT_EQ(s.sceneTriangles, 7 * static_cast<long>(box->indices.size() / 3));
  EXPECT_EQ(s.culled, 0);
  for (const auto& at : walls) EXPECT_TRUE(Reddish(PixelAt(at))) << "no wall at x " << at.x;
  EXPECT_TRUE(Bluish(PixelAt(obstacles[0])));
  EXPECT_TRUE(Greenish(PixelAt(obstacles[1]))) << "the tinted obstacle lost its own colour";
  // Between the pieces only the sky shows.
  const Color gap = PixelAt({-1, 1.5f, 0});
  EXPECT_TRUE(gap == kSky) << gap.r << " " << gap.g << " " << gap.b;
}

TEST_F(InstancedDraw, APieceTheFogHasTurnedIntoSkyIsLeftOutAndOneInsideTheFogIsDrawn) {
  const auto wall = std::make_shared<engine::Material>("Wall", Color{1, 0, 0, 1});
  Piece({0, 0, 20}, wall);  // 30 from the eye: in the fog, not through it
  Piece({0, 0, 60}, wall);  // 70 from the eye: past the fog's end, inside the far plane
  renderer->Render(scene, list, &materials, kWidth, kHeight);
  EXPECT_EQ(renderer->stats().sceneInstances, 1);
  EXPECT_EQ(renderer->stats().culled, 1);
  EXPECT_FALSE(PixelAt({0, 0, 20}) == kSky) << "the piece inside the fog was not drawn";
}

TEST_F(InstancedDraw, AFrameThatLooksAsTheOneDrawnLastIsNotDrawnAgainAnyChangeIs) {
  const auto wall = std::make_shared<engine::Material>("Wall", Color{1, 0, 0, 1});
  engine::MeshRenderer& piece = Piece({0, 0, 0}, wall);
  Piece({2, 0, 0}, wall);
  const auto frame = [&](bool redraw = false) {
    return renderer->RenderIfChanged(scene, list, &materials, kWidth, kHeight, redraw);
  };
  ASSERT_TRUE(frame()) << "the first frame is drawn";
  EXPECT_FALSE(frame()) << "nothing changed";
  EXPECT_TRUE(Reddish(PixelAt({0, 0, 0}))) << "the frame kept is the one drawn";

  struct Change {
    const char* what;
    std::function<void()> make;
  };
  engine::Object& eye = *scene.FindWithTag("MainCamera");
  const Change changes[] = {
      {"a piece moved a little", [&] { piece.transform().SetPosition({0.001f, 0, 0}); }},
      {"a piece turned", [&] { piece.transform().SetRotation(engine::math::Euler(0, 1, 0)); }},
      {"a material's colour", [&] { wall->SetColor(engine::Material::kColor, Color{0.9f, 0, 0, 1}); }},
      {"a piece's own colour",
       [&] {
         engine::MaterialPropertyBlock block;
         block.SetColor(engine::Material::kColor, Color{0, 1, 0, 1});
         piece.SetPropertyBlock(block);
       }},
      {"a piece hidden", [&] { piece.SetEnabled(false); }},
      {"the camera moved", [&] { eye.transform().SetPosition({0, 0.01f, 0}); }},
      {"the sky's colour", [&] { materials.SetColor(engine::GlRenderer::kSkyMaterial, Color{0, 0, 0.1f, 1}); }},
  };
  for (const Change& c : changes) {
    c.make();
    EXPECT_TRUE(frame()) << c.what;
    EXPECT_FALSE(frame()) << c.what << ", then nothing";
  }
  EXPECT_TRUE(frame(true)) << "a redraw asked for";
  EXPECT_EQ(renderer->framesKept(), 1 + static_cast<long>(std::size(changes)));
}
