// After the level end the ball lands on the end object's floor and drifts to
// the tower's axis there, in the camera's sight; touching "End" still ends the
// level once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "PlaySupport.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraView.h"

using namespace gyrel;
using namespace gyrel::play;
using engine::Vector3;

TEST(EndFloor, TheBallStaysOnTheEndObjectInSightAndDriftsToTheAxis) {
  Game game(TowerGame(3));
  game.Start();
  Arrange(game, {});
  ASSERT_FALSE(game.RunUntil("level_end", 900).is_null());
  const float endY = game.controller().GetEndColliderPosition().y;
  const engine::Object* cameraObject = game.scene().FindWithTag("MainCamera");
  ASSERT_NE(cameraObject, nullptr);
  const auto& camera = *cameraObject->GetComponent<engine::Camera>();

  float lowest = game.ballPosition().y;
  float nearest = 1e9f;
  int framesOnScreen = 0;
  const int kFrames = 180;
  for (int frame = 0; frame < kFrames; ++frame) {
    game.Frame();
    const Vector3 ball = game.ballPosition();
    lowest = std::min(lowest, ball.y);
    nearest = std::min(nearest, std::hypot(ball.x, ball.z));
    const Vector3 px =
        engine::CameraView::Of(camera, cameraObject->transform(), 540, 960).WorldToPixel(ball);
    if (px.z > 0 && px.z < 1 && px.x >= 0 && px.x < 540 && px.y >= 0 && px.y < 960) ++framesOnScreen;
  }
  // It rests on the floor just under the end object's top, never below it.
  EXPECT_GT(lowest, endY - 0.6f);
  EXPECT_EQ(framesOnScreen, kFrames);
  // It set off 0.47 from the axis and drifts to it.
  EXPECT_LT(nearest, 0.1f);
  EXPECT_EQ(game.Events("level_end").size(), 1u);
}
