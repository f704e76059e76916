// The ball's own physics step (the speed cap in play, the drift to the axis
// after the level end) and where revive and restart put it.
#include <gtest/gtest.h>

#include "PlaySupport.h"
#include "gyrel/view/PhaseOrder.h"

using namespace gyrel;
using namespace gyrel::play;
using engine::Vector3;

namespace {

/// Probes just before and just after the ball's physics step.
struct AroundBallStep {
  std::vector<Vector3> before, after, positions;
  std::function<void()> setUp;  // runs before the ball's step
  explicit AroundBallStep(Game& game) {
    AddStepProbe(game, order::kBall - 1, [this, &game] {
      if (setUp) setUp();
      before.push_back(game.body().velocity());
      positions.push_back(game.ballPosition());
    });
    AddStepProbe(game, order::kBall + 1, [this, &game] { after.push_back(game.body().velocity()); });
  }
};

}  // namespace

TEST(BallLifeCycle, InPlayOnlyASpeedAboveTheLimitIsScaledDownUpwardsAndDownwards) {
  Game game(TowerGame(3));
  game.Start();
  Arrange(game, {Under::Gap, Under::Gap});
  BallController& ball = game.ball();
  const float cap = ball._currentMaxSpeed;
  ASSERT_FLOAT_EQ(cap, ball._maxSpeeds[0]);

  struct Case {
    const char* name;
    float set;     // vertical velocity given just before the ball's step
    bool playing;  // the skin panel clears the play flag
    float expect;
  };
  const Case cases[] = {
      {"equal to the limit, upwards", cap, true, cap},
      {"equal to the limit, downwards", -cap, true, -cap},
      {"above the limit, upwards", cap + 4, true, cap},
      {"above the limit, downwards", -(cap + 11), true, -cap},
      {"below the limit", -cap / 2, true, -cap / 2},
      {"out of play, no limit", -(cap + 11), false, -(cap + 11)},
  };
  AroundBallStep probe(game);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ball.SetIsGamePlaying(c.playing);
    probe.setUp = [&] { game.body().SetVelocity({0, c.set, 0}); };
    probe.after.clear();
    game.Frames(2);
    ASSERT_FALSE(probe.after.empty());
    EXPECT_FLOAT_EQ(probe.after.back().y, c.expect);
    EXPECT_FLOAT_EQ(probe.after.back().x, 0);
    EXPECT_FLOAT_EQ(probe.after.back().z, 0);
  }
}

TEST(BallLifeCycle, AfterTheLevelEndTheBallDriftsToTheAxisByAThirdPerStepAgainstDragOne) {
  Game game(TowerGame(1));
  game.Start();
  Arrange(game, {Under::Gap});
  ASSERT_FALSE(game.RunUntil("level_end").is_null());
  AroundBallStep probe(game);
  game.Frames(12);
  ASSERT_GE(probe.after.size(), 8u);

  for (size_t k = 0; k < probe.after.size(); ++k) {
    SCOPED_TRACE(k);
    // The pull: the unit vector towards the axis from where the ball is, over 3.
    const Vector3 p = probe.positions[k];
    const Vector3 towards = glm::normalize(Vector3{-p.x, 0, -p.z});
    const Vector3 added = probe.after[k] - probe.before[k];
    EXPECT_NEAR(added.x, towards.x / 3, 1e-5f);
    EXPECT_NEAR(added.y, 0, 1e-5f);
    EXPECT_NEAR(added.z, towards.z / 3, 1e-5f);
    // Between steps drag 1 takes 2 % of the horizontal speed (gravity only acts on y).
    if (k + 1 < probe.after.size()) {
      EXPECT_NEAR(probe.before[k + 1].x, probe.after[k].x * (1 - 0.02f), 1e-4f);
      EXPECT_NEAR(probe.before[k + 1].z, probe.after[k].z * (1 - 0.02f), 1e-4f);
    }
  }
  // The level end is met in the trigger callback after a simulation step, so
  // the next step starts from exactly (0, 0, −3) at (−0.47, y, 0): the first
  // pull is (1/3, 0, 0).
  EXPECT_NEAR(probe.before[0].z, -3, 1e-4f);
  EXPECT_NEAR(probe.after[0].x - probe.before[0].x, 1.0f / 3, 1e-2f);

  // Exactly on the axis nothing is added.
  const float y = game.ballPosition().y;
  game.ball().MoveTo({0, y, 0});
  probe.setUp = [&] {
    game.ball().MoveTo({0, game.ballPosition().y, 0});
    game.body().SetVelocity({0, -1, 0});
  };
  probe.before.clear();
  probe.after.clear();
  game.Frames(3);
  ASSERT_FALSE(probe.after.empty());
  for (size_t k = 0; k < probe.after.size(); ++k) {
    EXPECT_FLOAT_EQ(probe.after[k].x, 0);
    EXPECT_FLOAT_EQ(probe.after[k].z, 0);
    EXPECT_FLOAT_EQ(probe.after[k].y, -1);
  }
}

TEST(BallLifeCycle, ReviveComesBackThreeAboveTheDeathWithoutSpinAndKeepsTheScore) {
  Game game(TowerGame(4));
  game.Start();
  // One tier passed (5 points), then death on the obstacle of the second.
  Arrange(game, {Under::Gap, Under::Obstacle, Under::Wall});
  ASSERT_FALSE(game.RunUntil("death").is_null());
  BallController& ball = game.ball();
  GameController& gc = game.controller();
  ASSERT_EQ(ball._score, 5);
  const float deathY = game.ballPosition().y;
  EXPECT_NEAR(deathY, TierTop(game, 1) + 0.15f, 1e-4f);
  game.Frames(5);
  gc.transform().SetRotation(engine::math::Euler(0, 40, 0));

  const Vector3 spinBefore = ball._rigidbody->angularVelocity();
  gc.Revive();
  EXPECT_NEAR(game.ballPosition().x, -0.47f, 1e-5f);
  EXPECT_NEAR(game.ballPosition().y, deathY + 3, 1e-4f);
  EXPECT_NEAR(game.ballPosition().z, 0, 1e-5f);
  const Vector3 spinAfter = ball._rigidbody->angularVelocity();
  EXPECT_FLOAT_EQ(spinAfter.y, spinBefore.y);  // no random torque on revive
  EXPECT_EQ(ball._score, 5);
  EXPECT_TRUE(ball.IsGamePlaying());
  EXPECT_FALSE(ball._rigidbody->isKinematic());
  EXPECT_TRUE(ball._collider->enabled());
  EXPECT_EQ(ball._multiplier, 0);
  EXPECT_EQ(ball.boostCounter, 0);
  EXPECT_EQ(ball._rigidbody->constraints(), engine::kFreezePositionX | engine::kFreezePositionZ |
                                                 engine::kFreezeRotationX | engine::kFreezeRotationZ);
  // The blast's slow-down was cancelled by the same revive.
  EXPECT_FLOAT_EQ(gc._timeControl->slowTimer(), 0);

  // The fresh start tier: on the axis one unit under the ball, turned back
  // with the tower to the rest rotation, and part of the tower.
  EXPECT_TRUE(SameRotation(gc.transform().rotation(), engine::math::Identity()));
  engine::Object* tier = gc._gyrelList.back();
  EXPECT_NEAR(tier->transform().position().x, 0, 1e-5f);
  EXPECT_NEAR(tier->transform().position().y, game.ballPosition().y - 1, 1e-4f);
  EXPECT_NEAR(tier->transform().position().z, 0, 1e-5f);
  EXPECT_TRUE(tier->activeInHierarchy());
  EXPECT_EQ(gc._gyrelList.size(), 5u);

  // It catches the ball: the next landing is on it.
  const json bounce = game.RunUntil("bounce");
  ASSERT_FALSE(bounce.is_null());
  EXPECT_NEAR(bounce["y"].get<float>(), tier->transform().position().y + 0.15f, 1e-4f);

  // The next clear removes it with the rest of the tower.
  const int childrenBefore = gc.transform().childCount();
  gc.RestartLevel();
  game.Frame();
  EXPECT_EQ(gc._gyrelList.size(), 4u);
  EXPECT_EQ(gc.transform().childCount(), childrenBefore - 1);
}

TEST(BallLifeCycle, RestartPutsTheBallBackAtTheStartAndReloadsTheSavedTotal) {
  Game game(TowerGame(4));
  game.Start();
  Arrange(game, {Under::Gap, Under::Gap, Under::Obstacle});
  ASSERT_FALSE(game.RunUntil("death").is_null());
  BallController& ball = game.ball();
  GameController& gc = game.controller();
  ASSERT_EQ(ball._score, 15);
  ASSERT_EQ(gc.score, 0);
  const int deaths = gc.deathCount;
  gc.transform().SetRotation(engine::math::Euler(0, 40, 0));
  gc.mainCamTransform->SetPosition({0, -20, 0});
  const Vector3 spinBefore = ball._rigidbody->angularVelocity();

  gc.RestartLevel();
  EXPECT_NEAR(game.ballPosition().x, -0.47f, 1e-6f);
  EXPECT_NEAR(game.ballPosition().y, 1, 1e-6f);
  EXPECT_NEAR(game.ballPosition().z, 0, 1e-6f);
  EXPECT_EQ(ball._score, 0);  // the failed run's points are lost
  EXPECT_TRUE(ball.IsGamePlaying());
  EXPECT_FALSE(ball._rigidbody->isKinematic());
  EXPECT_TRUE(ball._collider->enabled());
  EXPECT_FALSE(ball.firstTriggerFlag);
  EXPECT_EQ(ball._multiplier, 0);
  EXPECT_NE(ball._rigidbody->angularVelocity().y, spinBefore.y);  // a reset spins the ball
  EXPECT_EQ(gc.deathCount, deaths + 1);
  EXPECT_TRUE(SameRotation(gc.transform().rotation(), engine::math::Identity()));
  EXPECT_NEAR(gc.mainCamTransform->position().y, 5, 1e-6f);
  EXPECT_NEAR(gc.maxDistanceToEnd, 1 - gc.endCollider->transform().position().y, 1e-5f);
}
