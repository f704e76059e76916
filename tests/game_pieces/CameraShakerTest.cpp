// The camera shake: random jolts for a while of scaled time.

#include "engine/render/Camera.h"
#include "gyrel/view/ball/BallController.h"
#include "gyrel/view/camera/CameraController.h"
#include "gyrel/view/camera/CameraShaker.h"
#include "PieceScene.h"

namespace gyrel::testing {
namespace {

using engine::Vector3;

// The tests drive a shaker through whole frames and judge it by where the camera's transform ends
// up. The fixture puts the shaker on a lone camera and runs one frame before the test body, so the
// starting position is recorded before ShakeCamera() is called. FramesThatMove() then counts jolts
// from the difference between one frame and the next. The last test builds its own scene and loop,
// where a CameraController moves the same transform and has to bring it back after the shake.
class CameraShakerTest : public PieceScene {
 protected:
  void SetUp() override {
    PieceScene::SetUp();
    cam = &scene.CreateObject("Camera");
    cam->transform().SetLocalPosition({0, 5, 0});
    shaker = &cam->AddComponent<CameraShaker>();
    Frame();  // the first-frame step records the starting position
  }

  // Runs frames until one leaves the camera where it was; returns how many moved it.
  int FramesThatMove(float dt, int limit = 100) {
    // Counting stops at the first frame with a difference of exactly zero, so a camera that jumped
    // back to its start after the last jolt would count one move too many.
    int moved = 0;
    for (int i = 0; i < limit; ++i) {
      const Vector3 before = cam->transform().localPosition();
      Frame(dt);
      const Vector3 jolt = cam->transform().localPosition() - before;
      if (glm::length(jolt) == 0) break;
      // The bound applies to the step between two frames: intensity 0.9 allows 0.03 units, plus a
      // little for rounding.
      EXPECT_LE(glm::length(jolt), shaker->shakeIntensity / 30 + 1e-6f);
      ++moved;
    }
    return moved;
  }

  engine::Object* cam = nullptr;
  CameraShaker* shaker = nullptr;
};

TEST_F(CameraShakerTest, ShakesItsOwnObjectWhenNoTransformIsAuthored) {
  EXPECT_EQ(shaker->camTransform, &cam->transform());
  EXPECT_TRUE(Near(shaker->originalPos, {0, 5, 0}, 0));
}

TEST_F(CameraShakerTest, JoltsWithinTheIntensityUntilTheScaledTimeRunsOut) {
  // 0.09 s at 0.02 s a frame: 0.07, 0.05, 0.03, 0.01 left, then the fifth jolt ends it.
  shaker->ShakeCamera(0.09f, 0.9f);
  EXPECT_EQ(FramesThatMove(0.02f), 5);
  // The fifth frame takes 0.02 from the 0.01 left, so an exact zero shows that the remainder of
  // -0.01 is not kept.
  EXPECT_EQ(shaker->shakeDuration, 0.0f);

  // Half speed: 0.04 s real frames are 0.02 s of game time, so again five jolts.
  scene.time().SetTimeScale(0.5f);
  shaker->ShakeCamera(0.09f, 0.3f);
  EXPECT_EQ(FramesThatMove(0.04f), 5);
}

TEST_F(CameraShakerTest, ANewShakeReplacesARunningOne) {
  shaker->ShakeCamera(5, 0.9f);
  Frame();
  shaker->ShakeCamera(0.01f, 0.3f);
  EXPECT_FLOAT_EQ(shaker->shakeIntensity, 0.3f);
  // 0.01 s is used up by one 0.02 s frame. Had the old 5 s survived, the count would run to the
  // limit of 100.
  EXPECT_EQ(FramesThatMove(0.02f), 1);
}

TEST_F(CameraShakerTest, AShakeWhileTheGameIsPausedJoltsOnceAndEnds) {
  scene.time().SetTimeScale(0);
  shaker->ShakeCamera(0.6f, 1);
  // No scaled time passes, so the 0.6 s cannot be counted down; the shake has to end by another
  // route after its first jolt.
  EXPECT_EQ(FramesThatMove(kFrame), 1);
  EXPECT_EQ(shaker->shakeDuration, 0.0f);
}

TEST_F(CameraShakerTest, ADurationOfZeroOrLessDoesNothing) {
  for (float duration : {0.0f, -0.5f}) {
    shaker->ShakeCamera(duration, 1);
    Frame();
    EXPECT_TRUE(Near(cam->transform().localPosition(), {0, 5, 0}, 0)) << duration;
    EXPECT_EQ(shaker->shakeDuration, 0.0f) << duration;
  }
}

TEST_F(CameraShakerTest, ShakesAnAuthoredTransform) {
  engine::Object& other = scene.CreateObject("Other");
  auto s = std::make_unique<CameraShaker>();
  // The target is set before attaching, because a shaker attached without one takes its own
  // object's transform.
  s->camTransform = &cam->transform();
  auto& remote = static_cast<CameraShaker&>(other.AttachComponent(std::move(s)));
  remote.ShakeCamera(1, 1);
  Frame();
  Frame();
  EXPECT_FALSE(Near(cam->transform().localPosition(), {0, 5, 0}, 0));
  EXPECT_TRUE(Near(other.transform().localPosition(), {0, 0, 0}, 0));
}

TEST(CameraShakeOnTheCamera, TheFollowGlidePullsTheCameraBack) {
  engine::Scene scene;
  engine::MainThreadQueue queue;
  engine::FrameLoop loop{scene, queue};
  engine::Object& ball = scene.CreateObject("Ball");
  ball.transform().SetPosition({-0.47f, 1, 0});
  ball.SetActive(false);  // only its position matters here
  auto& ballController = ball.AddComponent<BallController>();
  engine::Object& cam = scene.CreateObject("Camera");
  cam.transform().SetPosition({0, 4, 0});
  cam.AddComponent<engine::Camera>();
  auto c = std::make_unique<CameraController>();
  c->_ball = &ballController;
  c->_maxDistance = 3;
  c->_toleranceBeforeMovement = 0.5f;
  auto& controller = static_cast<CameraController&>(cam.AttachComponent(std::move(c)));
  controller.Reset();
  controller.targetPosition = {0, 4, 0};
  auto& shaker = cam.AddComponent<CameraShaker>();

  shaker.ShakeCamera(0.3f, 1);
  bool displaced = false;
  // 15 frames are 0.25 s, so the 0.3 s shake is still running here. The 60 frames further down
  // finish it and leave most of a second for the glide.
  for (int i = 0; i < 15; ++i) {
    loop.RunFrame(1.0f / 60);
    displaced = displaced || !Near(cam.transform().position(), {0, 4, 0}, 1e-4f);
  }
  EXPECT_TRUE(displaced);
  for (int i = 0; i < 60; ++i) loop.RunFrame(1.0f / 60);
  EXPECT_TRUE(Near(cam.transform().position(), {0, 4, 0}, 1e-3f));
}

}  // namespace
}  // namespace gyrel::testing
