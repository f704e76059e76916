// Physics runs on scaled time through the frame loop: nothing moves at time
// scale 0, and at 0.2 a body covers a fifth of the ground.

#include "tests/physics/PhysicsFixture.h"

#include "engine/app/FrameLoop.h"
#include "engine/core/MainThreadQueue.h"

namespace physics_test {
namespace {

TEST_F(PhysicsTest, BodiesStandStillAtTimeScaleZeroAndSlowDownWithIt) {
  MainThreadQueue mainThread;
  FrameLoop loop(scene, mainThread);
  loop.SetPhysics(&world);
  Object& ball = Ball(10);
  auto& rb = *ball.GetComponent<Rigidbody>();
  rb.SetUseGravity(false);
  rb.SetVelocity({0, -1, 0});

  scene.time().SetTimeScale(0);
  for (int i = 0; i < 120; ++i) loop.RunFrame(1.0f / 60);
  EXPECT_EQ(ball.transform().position().y, 10);

  scene.time().SetTimeScale(0.2f);
  for (int i = 0; i < 300; ++i) loop.RunFrame(1.0f / 60);  // 5 s real, 1 s scaled
  EXPECT_NEAR(ball.transform().position().y, 9, 0.021f);   // within one 0.02 s step
  EXPECT_NEAR(rb.velocity().y, -1, 1e-6f);                 // speed is not scaled

  scene.time().SetTimeScale(1);
  for (int i = 0; i < 60; ++i) loop.RunFrame(1.0f / 60);
  EXPECT_NEAR(ball.transform().position().y, 8, 0.041f);
}

}  // namespace
}  // namespace physics_test
