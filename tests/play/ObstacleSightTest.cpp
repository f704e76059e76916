// Spinning blocks as the player sees them: every block that the camera shows
// has turned exactly as far as if it had turned every frame, however far it
// is from the ball; only blocks out of the camera's sight put their turn off.
#include <gtest/gtest.h>

#include <cmath>

#include "PlaySupport.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraView.h"
#include "engine/render/MeshRenderer.h"
#include "gyrel/view/gyrel/component/DirectionalRotating.h"

using namespace gyrel;
using namespace gyrel::play;
using engine::Vector3;

namespace {

constexpr int kScreenWidth = 540;
constexpr int kScreenHeight = 960;
// Slow enough that no block turns into the opening the ball falls through.
constexpr float kSpinSpeed = 5;

/// The angle between two rotations, in degrees (from the turn between them,
/// which keeps small angles exact where the dot product would round them).
float AngleBetween(const engine::Quaternion& a, const engine::Quaternion& b) {
  const engine::Quaternion d = glm::normalize(a) * glm::inverse(glm::normalize(b));
  return glm::degrees(2 * std::atan2(glm::length(Vector3(d.x, d.y, d.z)), std::abs(d.w)));
}

/// Whether any corner of the block's mesh lands on the screen of the game's camera.
bool OnScreen(const engine::CameraView& view, const engine::Object& block) {
  const auto* renderer = block.GetComponent<engine::MeshRenderer>();
  const engine::Matrix4 toWorld = block.transform().localToWorldMatrix();
  for (const Vector3& p : renderer->mesh()->positions) {
    const Vector3 px = view.WorldToPixel(Vector3(toWorld * glm::vec4(p, 1)));
    if (px.z > 0 && px.z < 1 && px.x >= 0 && px.x < kScreenWidth && px.y >= 0 && px.y < kScreenHeight) {
      return true;
    }
  }
  return false;
}

}  // namespace

TEST(ObstacleSight, EveryBlockOnScreenHasTurnedAsIfEveryFrameAndOnlyUnseenOnesWait) {
  Game game(TowerGame(30, false, {{"type", "DirectionalRotating"}, {"_speed", kSpinSpeed}}));
  game.Start();
  // Every tier's gap under the ball: it falls through the whole tower and the
  // camera follows it down past every block.
  Arrange(game, {});
  game.Frame();

  std::vector<DirectionalRotating*> blocks;
  for (engine::Object* tier : game.controller()._gyrelList) {
    for (engine::Transform* piece : tier->transform().children()) {
      if (auto* b = piece->object().GetComponent<DirectionalRotating>()) blocks.push_back(b);
    }
  }
  ASSERT_EQ(blocks.size(), 30u);
  // All tiers are alike, so every block turns the same way in its tier. The
  // top one is beside the ball now and turns every frame: where it is, every
  // block should be.
  engine::Quaternion expected = blocks[0]->transform().localRotation();
  const engine::Object* cameraObject = game.scene().FindWithTag("MainCamera");
  ASSERT_NE(cameraObject, nullptr);
  const auto& camera = *cameraObject->GetComponent<engine::Camera>();

  int heldBackAtStart = 0;  // counted a second in
  int seenFarFromTheBall = 0;
  for (int frame = 0; frame < 1200 && game.Events("level_end").empty(); ++frame) {
    game.Frame();
    expected = glm::normalize(
        engine::math::AngleAxis(kSpinSpeed * game.time().deltaTime(), engine::math::kUp) * expected);
    const engine::CameraView view =
        engine::CameraView::Of(camera, cameraObject->transform(), kScreenWidth, kScreenHeight);
    const float ballY = game.ballPosition().y;
    for (size_t i = 0; i < blocks.size(); ++i) {
      const float off = AngleBetween(blocks[i]->transform().localRotation(), expected);
      if (!OnScreen(view, blocks[i]->gameObject())) {
        if (frame == 60 && off > 1.0f) ++heldBackAtStart;
        continue;
      }
      if (std::abs(blocks[i]->transform().position().y - ballY) > 15) ++seenFarFromTheBall;
      ASSERT_LT(off, 0.01f) << "block of tier " << i << " is on screen " << off << "° behind at frame "
                            << frame << ", the ball at " << ballY;
    }
  }
  EXPECT_FALSE(game.Events("level_end").empty()) << "the ball fell through the whole tower";
  EXPECT_GT(seenFarFromTheBall, 0) << "blocks far below the ball were on screen";
  // The blocks beyond the camera's reach still wait: the tall tower costs no
  // more per frame than what is in sight.
  EXPECT_GT(heldBackAtStart, 0);
}
