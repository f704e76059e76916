// The camera's follow and manual glides and its field of view.

#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "gyrel/view/ball/BallController.h"
#include "gyrel/view/camera/CameraController.h"
#include "PieceScene.h"

namespace gyrel::testing {
namespace {

using engine::Vector3;

// Hand computation of one glide from y 10 to y 4, smoothing time 0.5, dt 0.1:
// ω = 4, x = 0.4, e = 1 / (1 + 0.4 + 0.48·0.16 + 0.235·0.064) = 1 / 1.49184
// = 0.670313; c = 6, temp = (0 + 4·6)·0.1 = 2.4;
// velocity = (0 − 4·2.4)·e = −6.435006; position = 4 + (6 + 2.4)·e = 9.630631.
// Second step: c = 5.630631, temp = (−6.435006 + 4·5.630631)·0.1 = 1.608752;
// velocity = (−6.435006 − 4·1.608752)·e = −8.626939; position = 4 + 7.239383·e = 8.852653.
TEST(SmoothDamp, MatchesTheHandComputation) {
  Vector3 velocity{0};
  Vector3 p = engine::math::SmoothDamp({0, 10, 0}, {0, 4, 0}, velocity, 0.5f, 0.1f);
  EXPECT_NEAR(p.y, 9.630631f, 1e-5f);
  EXPECT_NEAR(velocity.y, -6.435006f, 1e-5f);
  p = engine::math::SmoothDamp(p, {0, 4, 0}, velocity, 0.5f, 0.1f);
  EXPECT_NEAR(p.y, 8.852653f, 1e-5f);
  EXPECT_NEAR(velocity.y, -8.626939f, 1e-5f);
  EXPECT_EQ(p.x, 0.0f);
  EXPECT_EQ(p.z, 0.0f);
}

// From 0 towards 1 with a velocity of +100 (smoothing 1, dt 0.1) the step would
// land at 1 + 8.8·e > 1: it stops on the target and the velocity is dropped.
TEST(SmoothDamp, AnOvershootStopsOnTheTarget) {
  Vector3 velocity{0, 100, 0};
  const Vector3 p = engine::math::SmoothDamp({0, 0, 0}, {0, 1, 0}, velocity, 1.0f, 0.1f);
  EXPECT_TRUE(Near(p, {0, 1, 0}, 0));
  EXPECT_TRUE(Near(velocity, {0, 0, 0}, 0));
}

TEST(SmoothDamp, ASmoothingTimeOfZeroGlidesAtOnceWithoutBlowingUp) {
  Vector3 velocity{0};
  const Vector3 p = engine::math::SmoothDamp({3, 10, -2}, {0, 4, 0}, velocity, 0.0f, 0.1f);
  EXPECT_TRUE(Near(p, {0, 4, 0}, 1e-3f));
  EXPECT_TRUE(std::isfinite(velocity.x) && std::isfinite(velocity.y) && std::isfinite(velocity.z));
}

TEST(SmoothDamp, AStoppedClockLeavesEverythingWhereItIs) {
  Vector3 velocity{0, -2, 0};
  const Vector3 p = engine::math::SmoothDamp({0, 10, 0}, {0, 4, 0}, velocity, 0.5f, 0.0f);
  EXPECT_TRUE(Near(p, {0, 10, 0}, 0));
  EXPECT_TRUE(Near(velocity, {0, -2, 0}, 0));
}

// The camera object at (0, 5, 0) with its camera, following a ball at (−0.47, 1, 0).
class CameraControllerTest : public PieceScene {
 protected:
  void SetUp() override {
    PieceScene::SetUp();
    ball = &scene.CreateObject("Ball");
    ball->transform().SetPosition({-0.47f, 1, 0});
    // Only the ball's position matters to the camera: its object stays
    // switched off, so none of the ball's own steps runs here.
    ball->SetActive(false);
    ballController = &ball->AddComponent<BallController>();
    cam = &scene.CreateObject("Camera");
    cam->transform().SetPosition({0, 5, 0});
    camera = &cam->AddComponent<engine::Camera>();
    camera->SetFieldOfView(50);
    controller = &AddController(*cam);
  }

  CameraController& AddController(engine::Object& on) {
    // Authored fields are read before creation, as content loading does.
    auto c = std::make_unique<CameraController>();
    c->_ball = ballController;
    c->_maxDistance = 3;
    c->_toleranceBeforeMovement = 0.5f;
    c->smoothTime = 0.075f;
    return static_cast<CameraController&>(on.AttachComponent(std::move(c)));
  }

  float CamY() const { return cam->transform().position().y; }

  engine::Object* ball = nullptr;
  BallController* ballController = nullptr;
  engine::Object* cam = nullptr;
  engine::Camera* camera = nullptr;
  CameraController* controller = nullptr;
};

TEST_F(CameraControllerTest, FindsTheCameraOnItsOwnObjectAtCreation) {
  EXPECT_EQ(controller->cameraComponent, camera);
}

TEST_F(CameraControllerTest, ManualGlideFollowsTheSmoothDampFormula) {
  controller->MoveToPosition({0, 4, 0}, 0.5f);
  cam->transform().SetPosition({0, 10, 0});
  Frame(0.1f);
  EXPECT_NEAR(CamY(), 9.630631f, 1e-5f);
  EXPECT_NEAR(controller->velocity.y, -6.435006f, 1e-5f);
}

TEST_F(CameraControllerTest, RetargetsOnlyWhenTheBallHasDroppedPastTheTolerance) {
  controller->Reset();
  // 5 − 1 = 4 > 3 + 0.5: the first step retargets to 1 + 3.
  Frame();
  EXPECT_FLOAT_EQ(controller->targetPosition.y, 4);
  Frames(120);
  EXPECT_NEAR(CamY(), 4, 1e-3f);

  // 4 − 0.6 = 3.4 is within the tolerance: no retarget.
  ball->transform().SetPosition({-0.47f, 0.6f, 0});
  Frame();
  EXPECT_FLOAT_EQ(controller->targetPosition.y, 4);
  // 4 − 0.4 = 3.6 is past it: the target drops to 3 above the ball.
  ball->transform().SetPosition({-0.47f, 0.4f, 0});
  Frame();
  EXPECT_FLOAT_EQ(controller->targetPosition.y, 3.4f);
}

TEST_F(CameraControllerTest, ABounceNeverMovesTheCameraUp) {
  controller->Reset();
  // The ball falls, bounces up twice its drop and falls again; the camera's
  // height never rises from one frame to the next.
  std::vector<float> ballPath;
  for (int i = 0; i < 60; ++i) ballPath.push_back(1.0f - 0.05f * static_cast<float>(i));
  for (int i = 0; i < 40; ++i) ballPath.push_back(-2.0f + 0.06f * static_cast<float>(i));
  for (int i = 0; i < 80; ++i) ballPath.push_back(0.4f - 0.05f * static_cast<float>(i));
  float previous = CamY();
  bool moved = false;
  for (float y : ballPath) {
    ball->transform().SetPosition({-0.47f, y, 0});
    Frame();
    EXPECT_LE(CamY(), previous + 1e-6f) << "ball at " << y;
    moved = moved || CamY() < previous;
    previous = CamY();
  }
  EXPECT_TRUE(moved);
  EXPECT_LT(CamY(), 1.0f);
}

TEST_F(CameraControllerTest, ManualModeLeavesTheFieldOfViewAlone) {
  controller->SetTargetFOV(80);
  controller->MoveToPosition({0, 2, 0}, 1);
  Frames(30);
  EXPECT_FLOAT_EQ(camera->fieldOfView(), 50);

  // After Reset the field of view moves from where it was towards 60, not 80.
  controller->Reset();
  Frame(0.1f);
  EXPECT_NEAR(camera->fieldOfView(), 50 + (60 - 50) * 0.42f, 1e-4f);
}

TEST_F(CameraControllerTest, FollowModeEasesTheFieldOfViewWithAClampedFraction) {
  controller->Reset();
  controller->SetTargetFOV(78);
  Frame(0.1f);
  EXPECT_NEAR(camera->fieldOfView(), 50 + (78 - 50) * 0.42f, 1e-4f);
  // dt × 4.2 = 2.1 is clamped to 1: the target is reached, not passed.
  Frame(0.5f);
  EXPECT_FLOAT_EQ(camera->fieldOfView(), 78);
}

TEST_F(CameraControllerTest, ResetKeepsTheManualTargetsXAndZ) {
  controller->MoveToPosition({2, 3, -1}, 1);
  Frames(10);
  controller->Reset();
  EXPECT_FLOAT_EQ(controller->smoothTime, CameraController::kFollowSmoothTime);
  EXPECT_FLOAT_EQ(controller->targetFOV, 60);
  EXPECT_TRUE(Near(controller->targetPosition, {2, 3, -1}, 0));

  ball->transform().SetPosition({-0.47f, -10, 0});
  Frame();
  EXPECT_TRUE(Near(controller->targetPosition, {2, -7, -1}, 0));
  Frames(120);
  EXPECT_TRUE(Near(cam->transform().position(), {2, -7, -1}, 1e-3f));
}

TEST_F(CameraControllerTest, StandsStillWhileTheGameIsPaused) {
  controller->Reset();
  ball->transform().SetPosition({-0.47f, -10, 0});
  scene.time().SetTimeScale(0);
  controller->SetTargetFOV(80);
  Frames(10);
  EXPECT_FLOAT_EQ(CamY(), 5);
  EXPECT_FLOAT_EQ(camera->fieldOfView(), 50);
}

TEST_F(CameraControllerTest, WorksWithoutACameraOnItsObject) {
  engine::Object& bare = scene.CreateObject("BareCamera");
  bare.transform().SetPosition({0, 5, 0});
  CameraController& c = AddController(bare);
  EXPECT_EQ(c.cameraComponent, nullptr);
  c.Reset();
  Frames(60);
  EXPECT_NEAR(bare.transform().position().y, 4, 1e-3f);
}

}  // namespace
}  // namespace gyrel::testing
