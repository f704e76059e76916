// The ball's contacts and tier passes on real physics in the game scene: the
// bounce, scoring by multiplier, super speed, the boost, smashing, death on
// an obstacle, the level end, and the windows in which contacts are ignored.
#include <gtest/gtest.h>

#include "PlaySupport.h"
#include "engine/physics/Collider.h"

using namespace gyrel;
using namespace gyrel::play;

namespace {

/// Points of the score events from index `from` on.
std::vector<int> Points(const Game& game, size_t from = 0) {
  std::vector<int> out;
  for (const json& e : game.Events("score", from)) out.push_back(e["points"].get<int>());
  return out;
}

struct Landing {
  float y = 0;
  float upSpeed = 0;
  int multiplier = -1;
  bool ignoring = false;
};

/// Records the ball's state at the moment of each bounce.
void RecordBounces(Game& game, std::vector<Landing>& out) {
  game.onEvent = [&game, &out](const json& e) {
    if (e["event"] != "bounce") return;
    BallController& b = game.ball();
    out.push_back({b.transform().position().y, b._rigidbody->velocity().y, b._multiplier, b._ignoreNextTrigger});
  };
}

}  // namespace

TEST(BallContact, ABallDroppedOnAWallBouncesFromJustAboveItOncePerLanding) {
  Game game(TowerGame(3));
  game.Start();
  Arrange(game, {Under::Wall});
  std::vector<Landing> landings;
  RecordBounces(game, landings);
  game.Frames(300);

  ASSERT_GE(landings.size(), 2u);
  const float expectedUp = game.ball()._impulseForce / game.body().mass();
  for (const Landing& l : landings) {
    // Put 0.15 above the piece's origin (its top surface), leaving upwards at impulse / mass.
    EXPECT_NEAR(l.y, TierTop(game, 0) + 0.15f, 1e-4f);
    EXPECT_NEAR(l.upSpeed, expectedUp, 1e-4f);
    EXPECT_EQ(l.multiplier, 0);
    EXPECT_TRUE(l.ignoring);
  }
  // A bounce of 6.2 m/s under gravity lasts about 0.63 s: one bounce per landing, not one per step.
  const auto bounces = game.Events("bounce");
  for (size_t i = 1; i < bounces.size(); ++i) {
    EXPECT_GT(bounces[i]["time"].get<double>() - bounces[i - 1]["time"].get<double>(), 0.5);
  }
  EXPECT_TRUE(game.Events("score").empty());
  EXPECT_TRUE(game.ball().IsGamePlaying());
}

TEST(BallContact, FallingThroughGapsScoresByMultiplierAndTheThirdTierStartsSuperSpeed) {
  Game game(TowerGame(6));
  game.Start();
  // Four gaps, then a wall that super speed smashes.
  Arrange(game, {Under::Gap, Under::Gap, Under::Gap, Under::Gap, Under::Wall});
  std::vector<std::pair<int, bool>> states;  // multiplier and super speed after each tier
  game.onEvent = [&](const json& e) {
    if (e["event"] == "score") states.emplace_back(game.ball()._multiplier, game.ball()._isSuperSpeedActive);
  };
  ASSERT_FALSE(game.RunUntil("smash").is_null());
  EXPECT_EQ(Points(game), (std::vector<int>{5, 10, 25, 50}));
  EXPECT_EQ(states, (std::vector<std::pair<int, bool>>{{1, false}, {2, false}, {3, true}, {3, true}}));
  EXPECT_EQ(game.ball()._score, 5 + 10 + 25 + 50 + 100);

  // The wall, smashed in super speed, gives 100 and ends super speed with a
  // bounce; the next tier passed (the smashed tier itself, on the way back
  // down) gives 5 again.
  const json smash = game.Events("smash").back();
  EXPECT_EQ(smash["points"], 100);
  EXPECT_FALSE(game.ball()._isSuperSpeedActive);
  EXPECT_EQ(game.ball()._multiplier, 0);
  EXPECT_NEAR(game.Events("bounce").back()["y"].get<float>(), TierTop(game, 4) + 0.15f, 1e-4f);
  const size_t before = game.events.size();
  ASSERT_FALSE(game.RunUntil("score").is_null());
  EXPECT_EQ(Points(game, before), (std::vector<int>{5}));
  EXPECT_TRUE(game.Events("death").empty());
}

TEST(BallContact, InSuperSpeedABreakableIsSmashedAndTheFallGoesOnWithTheColliderOffForAWhile) {
  Game game(TowerGame(8));
  game.Start();
  Arrange(game, {Under::Gap, Under::Gap, Under::Gap, Under::Breakable, Under::Gap, Under::Gap, Under::Wall});
  std::vector<float> scoredAt;
  game.onEvent = [&](const json& e) {
    if (e["event"] == "score") scoredAt.push_back(game.ballPosition().y);
  };
  const json smash = game.RunUntil("smash");
  ASSERT_FALSE(smash.is_null());
  EXPECT_EQ(smash["points"], 100);
  EXPECT_EQ(smash["tag"], "Breakable");
  BallController& ball = game.ball();
  EXPECT_TRUE(ball._isSuperSpeedActive);
  EXPECT_EQ(ball._multiplier, 3);
  EXPECT_FALSE(ball._collider->enabled());
  const double smashedAt = game.time().time();

  // The fall goes on at the super-speed limit (capped at each step, then one
  // step of gravity); no bounce.
  game.Frames(3);
  const float cap = ball._maxSpeeds[3];
  EXPECT_LE(ball._rigidbody->velocity().y, -cap + 1e-3f);
  EXPECT_GE(ball._rigidbody->velocity().y, -cap - 9.81f * 0.02f - 1e-3f);
  EXPECT_TRUE(game.Events("bounce").empty());

  // The collider comes back 0.3 s of game time later; the smashed tier's
  // "Score" volume, passed in between, does not count.
  double backAt = -1;
  float yBack = 0;
  for (int i = 0; i < 600 && backAt < 0; ++i) {
    game.Frame();
    if (ball._collider->enabled()) {
      backAt = game.time().time();
      yBack = game.ballPosition().y;
    }
  }
  ASSERT_GE(backAt, 0);
  EXPECT_NEAR(backAt - smashedAt, 0.3, 0.03);
  ASSERT_LT(yBack, TierTop(game, 3) - 0.5f) << "the ball was past the smashed tier's volume";
  ASSERT_GT(yBack, TierTop(game, 4)) << "and not yet at the next tier";
  ASSERT_FALSE(game.RunUntil("bounce").is_null());
  EXPECT_EQ(Points(game), (std::vector<int>{5, 10, 25, 50, 50}));
  ASSERT_EQ(scoredAt.size(), 5u);
  EXPECT_LT(scoredAt[3], TierTop(game, 4));  // the first 50 is the fifth tier's, not the smashed one's
  EXPECT_EQ(ball._score, 5 + 10 + 25 + 100 + 50 + 50 + 100);
  const auto smashes = game.Events("smash");
  ASSERT_EQ(smashes.size(), 2u);
  EXPECT_EQ(smashes[1]["tag"], "Untagged");  // the wall: super speed ends in a bounce
  EXPECT_FALSE(ball._isSuperSpeedActive);
}

TEST(BallContact, AtNormalSpeedABreakableIsSmashedForNothingAndTheBallBounces) {
  Game game(TowerGame(3));
  game.Start();
  Arrange(game, {Under::Breakable});
  const json smash = game.RunUntil("smash");
  ASSERT_FALSE(smash.is_null());
  EXPECT_EQ(smash["points"], 0);
  ASSERT_EQ(game.Events("bounce").size(), 1u);
  EXPECT_EQ(game.ball()._score, 0);
  EXPECT_EQ(game.ball()._multiplier, 0);
  // The piece is gone: the ball falls through on its way back down and scores.
  ASSERT_FALSE(game.RunUntil("score").is_null());
  EXPECT_EQ(Points(game), (std::vector<int>{5}));
}

TEST(BallContact, AnObstacleKillsTheBallOnlyOutsideBoostAndSuperSpeed) {
  {
    Game game(TowerGame(3));
    game.Start();
    Arrange(game, {Under::Obstacle});
    const json death = game.RunUntil("death");
    ASSERT_FALSE(death.is_null());
    BallController& ball = game.ball();
    EXPECT_NEAR(game.ballPosition().y, TierTop(game, 0) + 0.15f, 1e-4f);
    EXPECT_FALSE(ball.IsGamePlaying());
    EXPECT_TRUE(ball._rigidbody->isKinematic());
    EXPECT_FALSE(ball._collider->enabled());
    const float frame = game.time().unscaledDeltaTime();
    // The long slow motion after a death.
    const auto requests = game.Events("time_scale_request");
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back()["request"], "SlowDownTimeFor");
    EXPECT_FLOAT_EQ(requests.back()["target"].get<float>(), 0.2f);
    EXPECT_NEAR(game.timeSlow().slowTimer(), 10000.0f - frame, 1e-2f);
    // The revive countdown starts at reviveTime once the panel shows (and the
    // rest of that frame counts it down).
    ASSERT_FALSE(game.RunUntil("ui_restart_offer").is_null());
    EXPECT_NEAR(game.controller().reviveTimer, game.controller().reviveTime - frame, 1e-4f);
  }
  {
    // In super speed the obstacle is smashed for 100 and the ball bounces.
    Game game(TowerGame(6));
    game.Start();
    Arrange(game, {Under::Gap, Under::Gap, Under::Gap, Under::Obstacle, Under::Wall});
    const json smash = game.RunUntil("smash");
    ASSERT_FALSE(smash.is_null());
    EXPECT_EQ(smash["tag"], "Obstacle");
    EXPECT_EQ(smash["points"], 100);
    EXPECT_TRUE(game.ball().IsGamePlaying());
    EXPECT_EQ(game.Events("bounce").size(), 1u);
    EXPECT_TRUE(game.Events("death").empty());
  }
}

TEST(BallContact, ABoostGivesFiftyFiftyFiveThenMultiplierOneAndProtectsFromObstacles) {
  Game game(TowerGame(6));
  game.Start();
  // The boost, then an obstacle and a wall that the boost blasts through, then
  // a wall to bounce on.
  Arrange(game, {Under::Boost, Under::Obstacle, Under::Wall, Under::Wall});
  std::vector<float> limits;
  game.onEvent = [&](const json& e) {
    if (e["event"] == "score") limits.push_back(game.ball()._currentMaxSpeed);
  };
  const json boost = game.RunUntil("boost");
  ASSERT_FALSE(boost.is_null());
  EXPECT_EQ(game.ball().boostCounter, 3);
  ASSERT_FALSE(game.RunUntil("bounce").is_null());

  EXPECT_EQ(Points(game), (std::vector<int>{50, 50, 5}));
  const auto scores = game.Events("score");
  EXPECT_EQ(scores[0]["boostCounter"], 2);
  EXPECT_EQ(scores[1]["boostCounter"], 1);
  EXPECT_EQ(scores[2]["boostCounter"], 0);
  EXPECT_EQ(scores[2]["multiplier"], 1);
  EXPECT_EQ(scores[2]["superSpeed"], false);
  // While boosting the speed limit is 15; after it, the limit of multiplier 1.
  EXPECT_EQ(limits, (std::vector<float>{15, 15, game.ball()._maxSpeeds[1]}));
  // The obstacle and the wall were blasted; the ball landed on the last wall.
  EXPECT_TRUE(game.Events("death").empty());
  EXPECT_GE(game.Events("blast").size(), 3u);
  EXPECT_NEAR(game.Events("bounce").back()["y"].get<float>(), TierTop(game, 3) + 0.15f, 1e-4f);
}

TEST(BallContact, TheEndObjectEndsTheLevelInEveryState) {
  struct Case {
    const char* name;
    int tiers;
    std::vector<Under> kinds;
    int superSpeedBefore;  // 1 on, 0 off
    int boostLeft;
  };
  const Case cases[] = {
      {"normal speed", 1, {Under::Gap}, 0, 0},
      {"super speed", 4, {Under::Gap, Under::Gap, Under::Gap, Under::Gap}, 1, 0},
      {"boosting", 2, {Under::Boost, Under::Gap}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game(TowerGame(c.tiers));
    game.Start();
    Arrange(game, c.kinds);
    bool superAtEnd = false;
    engine::Vector3 velocityAtEnd{99};
    game.onEvent = [&](const json& e) {
      // The super-speed state after the last tier passed, and the velocity the end gives.
      if (e["event"] == "score") superAtEnd = game.ball()._isSuperSpeedActive;
      if (e["event"] == "level_end") velocityAtEnd = game.body().velocity();
    };
    const json end = game.RunUntil("level_end", 900);
    ASSERT_FALSE(end.is_null());
    EXPECT_EQ(superAtEnd, c.superSpeedBefore == 1);
    EXPECT_EQ(end["boostCounter"], c.boostLeft);  // the level end leaves a boost alone
    BallController& ball = game.ball();
    GameController& gc = game.controller();
    EXPECT_FALSE(ball.IsGamePlaying());
    EXPECT_TRUE(ball.pullTowardsCenter);
    EXPECT_FALSE(ball._isSuperSpeedActive);
    EXPECT_EQ(ball._multiplier, 0);
    EXPECT_FLOAT_EQ(ball._rigidbody->drag(), 1.0f);
    EXPECT_EQ(ball._rigidbody->constraints(), engine::kFreezeNone);
    EXPECT_NEAR(velocityAtEnd.x, 0, 1e-5f);
    EXPECT_NEAR(velocityAtEnd.y, 0, 1e-5f);
    EXPECT_NEAR(velocityAtEnd.z, -3, 1e-5f);
    EXPECT_EQ(gc.score, ball._score);
    EXPECT_FALSE(gc.endCollider->GetComponent<engine::Collider>()->enabled());
    EXPECT_TRUE(game.Events("death").empty());
  }
}

TEST(BallContact, ForATenthOfASecondAfterABounceEveryContactIsIgnoredEvenObstacleAndEnd) {
  // Right after a bounce the ball is thrown back down onto an obstacle, or
  // onto the end object placed in the gap under it: both touches come within
  // the window and do nothing.
  for (const bool onEnd : {false, true}) {
    SCOPED_TRACE(onEnd ? "end object" : "obstacle");
    Game game(TowerGame(3));
    game.Start();
    Arrange(game, {Under::Wall});
    ASSERT_FALSE(game.RunUntil("bounce").is_null());
    BallController& ball = game.ball();
    ASSERT_TRUE(ball._ignoreNextTrigger);
    const double bouncedAt = game.time().time();

    if (onEnd) {
      Arrange(game, {Under::Gap});
      GameController& gc = game.controller();
      gc.endCollider->SetActive(true);
      gc.endCollider->transform().SetPosition({0, game.ballPosition().y - 0.16f, 0});
    } else {
      Arrange(game, {Under::Obstacle});
    }
    ball._rigidbody->SetVelocity({0, -4, 0});
    game.Frames(3);
    EXPECT_LT(game.time().time() - bouncedAt, 0.1);
    EXPECT_TRUE(game.Events("death").empty());
    EXPECT_TRUE(game.Events("level_end").empty());
    EXPECT_TRUE(ball.IsGamePlaying());

    // The window closes 0.1 s of game time after the bounce.
    double clearedAt = -1;
    for (int i = 0; i < 30 && clearedAt < 0; ++i) {
      game.Frame();
      if (!ball._ignoreNextTrigger) clearedAt = game.time().time();
    }
    ASSERT_GE(clearedAt, 0);
    EXPECT_NEAR(clearedAt - bouncedAt, 0.1, 0.02);
  }
}
