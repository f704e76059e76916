// A total just under the most a save holds: the points of the next tier
// bring it to 2147483647 and no further, and the score on the screen counts
// up to that same number (never past it into a negative one).
#include <gtest/gtest.h>

#include <limits>

#include "PlaySupport.h"
#include "engine/ui/Text.h"

using namespace gyrel;
using namespace gyrel::play;

TEST(ScoreLimit, PointsOnATotalNearTheMaximumStopThereAndTheShownScoreCountsUpToIt) {
  constexpr int kMax = std::numeric_limits<int>::max();
  Game game(TowerGame(4));
  game.Start();
  Arrange(game, {Under::Gap, Under::Gap, Under::Gap, Under::Wall});
  game.ball()._score = kMax - 3;
  game.ui().SetScoreText(kMax - 3);

  ASSERT_FALSE(game.RunUntil("score").is_null());
  EXPECT_EQ(game.Events("score").back()["points"], 5);
  EXPECT_EQ(game.ball()._score, kMax);
  ASSERT_FALSE(game.RunUntil("score").is_null());
  EXPECT_EQ(game.ball()._score, kMax);
  // The shown score moves 250 a second towards the total.
  game.Frames(30);
  EXPECT_EQ(game.ui().scoreText->text(), "2147483647");
}
