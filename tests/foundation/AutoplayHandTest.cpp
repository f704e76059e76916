// The bot's human side: a turn decided now is carried out the reaction delay
// later, the aim is off by no more than the skill allows, and both are the
// same for a seed; at skill 1 there is neither.
#include <gtest/gtest.h>

#include <vector>

#include "app/AutoplayHand.h"

using gyrel::app::AutoplayHand;
using gyrel::app::AutoplayTurn;

namespace {

AutoplayTurn Turn(float pixels) { return {true, pixels, 0}; }

}  // namespace

TEST(AutoplayHand, ATurnIsCarriedOutTheReactionDelayLaterAndForgottenWhenPlayStops) {
  struct Case {
    float skill;
    int delay;
  };
  for (const Case c : {Case{1.0f, 0}, Case{0.9f, 3}, Case{0.5f, 15}, Case{0.01f, 30}}) {
    SCOPED_TRACE(c.skill);
    AutoplayHand hand(c.skill, 7);
    EXPECT_EQ(hand.delayFrames(), c.delay);
    // Frame k decides a turn of k pixels; frame k carries out frame k − delay's.
    for (int k = 0; k < 100; ++k) {
      const AutoplayTurn now = hand.Carry(Turn(static_cast<float>(k)));
      if (k < c.delay) {
        EXPECT_FALSE(now.turning) << k;
      } else {
        ASSERT_TRUE(now.turning) << k;
        EXPECT_EQ(now.pixels, static_cast<float>(k - c.delay)) << k;
      }
    }
    // The ball stopped playing: what was decided before is never carried out.
    hand.Forget();
    for (int k = 0; k < c.delay; ++k) EXPECT_FALSE(hand.Carry(Turn(500)).turning);
    EXPECT_EQ(hand.Carry(Turn(600)).pixels, c.delay == 0 ? 600 : 500);
  }
}

TEST(AutoplayHand, TheAimErrorGrowsAsSkillFallsIsHeldWhileATurnLastsAndRepeatsForASeed) {
  const auto errors = [](float skill, uint32_t seed) {
    AutoplayHand hand(skill, seed);
    std::vector<float> out;
    // Turns of 10 frames with a frame of holding still between them.
    for (int k = 0; k < 400; ++k) out.push_back(hand.AimError(k % 11 != 10));
    return out;
  };
  for (float e : errors(1.0f, 3)) EXPECT_EQ(e, 0);
  const std::vector<float> a = errors(0.5f, 3);
  EXPECT_EQ(a, errors(0.5f, 3));
  EXPECT_NE(a, errors(0.5f, 4));
  float widest = 0;
  for (size_t k = 0; k < a.size(); ++k) {
    if (k % 11 == 10) {
      EXPECT_EQ(a[k], 0) << "holding still is not aimed";
      continue;
    }
    EXPECT_LE(std::abs(a[k]), 0.5f * AutoplayHand::kMaxAimDegrees) << k;
    widest = std::max(widest, std::abs(a[k]));
    // Within one turn the error stays; a new turn aims anew.
    if (k % 11 != 0) {
      EXPECT_EQ(a[k], a[k - 1]) << k;
    }
  }
  EXPECT_GT(widest, 0.2f * AutoplayHand::kMaxAimDegrees);
  float widestAt09 = 0;
  for (float e : errors(0.9f, 3)) widestAt09 = std::max(widestAt09, std::abs(e));
  EXPECT_LE(widestAt09, 0.1f * AutoplayHand::kMaxAimDegrees + 1e-4f);
  EXPECT_GT(widestAt09, 0);
}
