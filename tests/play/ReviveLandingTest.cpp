// Where a revive puts the ball: 3 above the point of death lies in the open
// between the tier it died on and the tier it had already passed, so the ball
// falls onto the fresh start tier, bounces there, and never touches the tier
// it passed, even where that tier shows an obstacle once the tower is turned
// back.
#include <gtest/gtest.h>

#include <algorithm>

#include "PlaySupport.h"

using namespace gyrel;
using namespace gyrel::play;

TEST(ReviveLanding, TheBallComesBackInTheOpenAndBouncesOnlyOnTheFreshStartTier) {
  Game game(TowerGame(4));
  game.Start();
  GameController& gc = game.controller();
  auto& tiers = gc._gyrelList;
  // At the tower's rest rotation the top tier shows its obstacle under the
  // ball; the tower is turned so that its gap lies there while the ball falls
  // through, which puts the second tier's obstacle under the ball.
  const float turn = YawFor(Under::Gap) - YawFor(Under::Obstacle);
  tiers[0]->transform().SetLocalRotation(engine::math::Euler(0, YawFor(Under::Obstacle), 0));
  tiers[1]->transform().SetLocalRotation(engine::math::Euler(0, YawFor(Under::Obstacle) - turn, 0));
  gc.transform().SetRotation(engine::math::Euler(0, turn, 0));
  const json death = game.RunUntil("death");
  ASSERT_FALSE(death.is_null());
  ASSERT_NEAR(death["y"].get<float>(), TierTop(game, 1) + 0.15f, 1e-4f) << "died on the second tier";
  const float passedTop = TierTop(game, 0);
  game.Frames(10);

  gc.Revive();
  const size_t from = game.events.size();
  const float freshTop = tiers.back()->transform().position().y;
  // The ball, its radius 0.14, comes back below the passed tier's underside
  // (the tier is 0.12 thick) and above the fresh start tier.
  const float ballRadius = 0.14f, tierThickness = 0.12f;
  ASSERT_LT(game.ballPosition().y + ballRadius, passedTop - tierThickness);
  ASSERT_GT(game.ballPosition().y - ballRadius, freshTop);

  // Three seconds without a touch on the screen: it bounces on the fresh tier
  // again and again, and no bounce carries it up to the passed tier.
  float highest = game.ballPosition().y;
  for (int frame = 0; frame < 180; ++frame) {
    game.Frame();
    highest = std::max(highest, game.ballPosition().y);
  }
  EXPECT_TRUE(game.Events("death", from).empty());
  const std::vector<json> bounces = game.Events("bounce", from);
  ASSERT_GE(bounces.size(), 2u);
  for (const json& b : bounces) EXPECT_NEAR(b["y"].get<float>(), freshTop + 0.15f, 1e-4f);
  EXPECT_LT(highest + ballRadius, passedTop - tierThickness) << "a bounce reached the passed tier";
  EXPECT_TRUE(game.ball().IsGamePlaying());
}
