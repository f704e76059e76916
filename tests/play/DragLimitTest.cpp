// Pointer positions so far apart that their difference is no number: the
// drag turns nothing for that frame, the tower keeps a true rotation and the
// game goes on (a NaN rotation would let the ball fall through every tier).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PlaySupport.h"

using namespace gyrel;
using namespace gyrel::play;

TEST(DragLimit, ADragWhoseTurnOverflowsLeavesTheTowerAsItWasAndTheGameInPlay) {
  constexpr float kFar = std::numeric_limits<float>::max();
  Game game(TowerGame(3));
  game.Start();
  Arrange(game, {Under::Wall});
  game.Frames(5);
  const engine::Quaternion before = game.controller().transform().rotation();
  game.Frame(Press(kFar, 700));
  game.Frame(DragTo(-kFar, 700));  // the difference overflows to infinity
  game.Frame(DragTo(-kFar, 700));
  game.Frame(Release(-kFar, 700));
  const engine::Quaternion after = game.controller().transform().rotation();
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(std::isfinite(after[i]));
    EXPECT_FLOAT_EQ(after[i], before[i]);
  }
  // The ball still bounces on the wall below it and the level goes on.
  game.Frames(120);
  EXPECT_TRUE(game.Events("level_end").empty());
  EXPECT_FALSE(game.Events("bounce").empty());
  EXPECT_TRUE(game.ball().IsGamePlaying());
}
