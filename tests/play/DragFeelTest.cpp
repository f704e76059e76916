// The drag as the thumb feels it: the tower turns 0.395° per pixel of
// horizontal movement, every frame and at any time scale, and seen through the
// game's camera the side of the tower facing the player follows the finger.
#include <gtest/gtest.h>

#include "PlaySupport.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraView.h"

using namespace gyrel;
using namespace gyrel::play;
using engine::Vector3;

namespace {

constexpr int kScreenWidth = 1080;
constexpr int kScreenHeight = 1920;
constexpr float kFingerY = 700;

/// The tower's yaw about the world's up axis, in degrees.
float TowerYaw(Game& game) {
  const Vector3 ahead = game.controller().transform().rotation() * Vector3{0, 0, 1};
  return glm::degrees(std::atan2(ahead.x, ahead.z));
}

/// Drags the thumb from `x0` through each of `xs`, one position a frame, at
/// height `y`, and lifts it; `beforeEachMove` runs before every moving frame.
void Drag(Game& game, float x0, const std::vector<float>& xs, float y = kFingerY,
          const std::function<void()>& beforeEachMove = {}) {
  game.Frame(Press(x0, y));
  for (const float x : xs) {
    if (beforeEachMove) beforeEachMove();
    game.Frame(DragTo(x, y));
  }
  game.Frame(Release(xs.empty() ? x0 : xs.back(), y));
}

}  // namespace

TEST(DragFeel, TheTowerTurnsByThePixelsMovedEveryFrameWhateverTheTimeScale) {
  struct Case {
    const char* name;
    float x0;
    std::vector<float> xs;  // one pointer position a frame while held
    float y;
    float timeScale;
    float degrees;  // the turn, by hand: −0.395 × the pixels towards larger x
  };
  const Case cases[] = {
      {"100 px to the right in one frame", 500, {600}, kFingerY, 1, -39.5f},
      {"60 px to the left in one frame", 500, {440}, kFingerY, 1, 23.7f},
      {"the pressing frame itself turns nothing", 500, {}, kFingerY, 1, 0},
      {"there and back", 500, {540, 580, 520}, kFingerY, 1, -7.9f},
      {"at time scale 0.2 as much", 500, {600}, kFingerY, 0.2f, -39.5f},
      {"at time scale 0 as much", 500, {600}, kFingerY, 0, -39.5f},
      // Only the move from 50 to 100 turns: a pointer at (0, 0) leaves no previous position.
      {"a pointer at (0, 0) counts as no previous position", 0, {0, 50, 100}, 0, 1, -19.75f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game(TowerGame(3));
    game.Start();
    Arrange(game, {Under::Wall});
    game.Frames(5);
    const float before = TowerYaw(game);
    // The touch ends any slow-down, so the scale is held anew for each moving frame.
    Drag(game, c.x0, c.xs, c.y, [&] { HoldTimeScale(game, c.timeScale); });
    EXPECT_NEAR(TowerYaw(game) - before, c.degrees, 1e-3f);
  }
}

TEST(DragFeel, ADragToTheRightMovesTheSideFacingThePlayerToTheRightOnScreen) {
  struct Case {
    const char* name;
    std::vector<float> xs;  // from x 540
    float direction;        // +1 the finger went right, −1 left
  };
  const Case cases[] = {
      {"a quick flick to the right", {640}, 1},
      {"a slow drag to the right", {550, 560, 570, 580, 590, 600}, 1},
      {"a drag to the left", {500, 460}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game(TowerGame(3));
    game.Start();
    Arrange(game, {Under::Wall});
    game.Frames(5);
    GameController& gc = game.controller();
    engine::Camera& camera = game.Get<engine::Camera>();
    const engine::CameraView view =
        engine::CameraView::Of(camera, camera.transform(), kScreenWidth, kScreenHeight);

    // Points on the second tier's rim: the near one faces the camera (which
    // stands on the ball's side, −x), the far one is across the axis.
    const float y = TierTop(game, 1);
    const Vector3 nearLocal = gc.transform().InverseTransformPoint({-1.0f, y, 0});
    const Vector3 farLocal = gc.transform().InverseTransformPoint({1.0f, y, 0});
    const Vector3 nearBefore = view.WorldToPixel(gc.transform().TransformPoint(nearLocal));
    const Vector3 farBefore = view.WorldToPixel(gc.transform().TransformPoint(farLocal));
    // Both are on screen and the near one is nearer.
    for (const Vector3& p : {nearBefore, farBefore}) {
      EXPECT_GT(p.x, 0);
      EXPECT_LT(p.x, kScreenWidth);
      EXPECT_GT(p.y, 0);
      EXPECT_LT(p.y, kScreenHeight);
      EXPECT_GT(p.z, 0);
      EXPECT_LT(p.z, 1);
    }
    EXPECT_LT(nearBefore.z, farBefore.z);

    Drag(game, 540, c.xs);
    const Vector3 nearAfter = view.WorldToPixel(gc.transform().TransformPoint(nearLocal));
    const Vector3 farAfter = view.WorldToPixel(gc.transform().TransformPoint(farLocal));
    EXPECT_GT((nearAfter.x - nearBefore.x) * c.direction, 5) << "the near side follows the finger";
    EXPECT_LT((farAfter.x - farBefore.x) * c.direction, -5) << "the far side goes the other way";
  }
}
