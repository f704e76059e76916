// Skin ranking and unlock rules, which decide the unlock list every save writes.

#include <gtest/gtest.h>

#include "gyrel/view/ball/BallSkin.h"

using gyrel::BallSkin;
using gyrel::ConditionType;

namespace {

// Checks how skins are ranked against each other, when they count as unlocked and what text states
// their condition. The helpers build skins with an empty last field, and the ranking and threshold
// tests share one sorted sample of four. Unlock flags are compared by position, so those
// expectations hold only for the order that the sort gives.
BallSkin Skin(ConditionType condition, std::int32_t value) { return BallSkin{condition, value, ""}; }

// The four score values are distinct (1000, 1500, 3000, 4500), so only one order is right, however
// the sort treats ties.
std::vector<BallSkin> SortedSample() {
  std::vector<BallSkin> skins{Skin(ConditionType::Score, 3000), Skin(ConditionType::Level, 1),
                              Skin(ConditionType::Level, 3), Skin(ConditionType::Score, 1000)};
  gyrel::SortBallSkins(skins);
  return skins;
}

}  // namespace

TEST(BallSkin, SortsByScoreValueWithALevelWorth1500Points) {
  const std::vector<BallSkin> skins = SortedSample();
  ASSERT_EQ(skins.size(), 4u);
  const std::vector<std::pair<ConditionType, std::int32_t>> expected{
      {ConditionType::Score, 1000}, {ConditionType::Level, 1}, {ConditionType::Score, 3000}, {ConditionType::Level, 3}};
  for (std::size_t i = 0; i < skins.size(); ++i) {
    EXPECT_EQ(skins[i].unlockCondition, expected[i].first) << i;
    EXPECT_EQ(skins[i].minRequiredValue, expected[i].second) << i;
  }
  EXPECT_EQ(skins[3].scoreValue(), 4500);
  EXPECT_EQ(skins[0].CompareTo(skins[1]), -1);
  EXPECT_EQ(skins[3].CompareTo(skins[2]), 1);
  // Two levels are worth 2 × 1500 = 3000 points, an exact tie with the score skin.
  EXPECT_EQ(Skin(ConditionType::Level, 2).CompareTo(Skin(ConditionType::Score, 3000)), 0);
}

TEST(BallSkin, HugeLevelThresholdRanksLastInsteadOfWrapping) {
  const BallSkin huge = Skin(ConditionType::Level, 2'000'000);  // × 1500 is past the 32-bit range
  // 2,000,000 × 1500 is 3,000,000,000, above the 2,147,483,647 limit, so the value stops at the
  // limit and still ranks last.
  EXPECT_EQ(huge.scoreValue(), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(huge.CompareTo(Skin(ConditionType::Score, 1'000'000)), 1);
  EXPECT_EQ(Skin(ConditionType::Level, -2'000'000).scoreValue(), std::numeric_limits<std::int32_t>::min());
}

TEST(BallSkin, UnlockThresholdsAreInclusive) {
  const std::vector<BallSkin> skins = SortedSample();
  EXPECT_EQ(gyrel::UpdateConditions(skins, 2999, 2), (std::vector<bool>{true, true, false, false}));
  EXPECT_EQ(gyrel::UpdateConditions(skins, 3000, 3), (std::vector<bool>{true, true, true, true}));
  // Score and level are tested separately: level 1 unlocks the second skin while the cheaper
  // 1000-point one stays locked.
  EXPECT_EQ(gyrel::UpdateConditions(skins, 0, 1), (std::vector<bool>{false, true, false, false}));
  EXPECT_TRUE(gyrel::UpdateConditions({}, 10, 10).empty());
}

TEST(BallSkin, UnknownConditionIsNeverUnlockedAndSaysUnavailable) {
  const BallSkin odd = Skin(static_cast<ConditionType>(7), 0);
  // The threshold is 0, which any score or level would reach, so only the unknown condition keeps
  // this skin locked.
  EXPECT_EQ(gyrel::UpdateConditions({odd}, 1'000'000, 1'000), std::vector<bool>{false});
  EXPECT_EQ(gyrel::ReturnSkinCondition(odd), "Unavailable");
  EXPECT_EQ(odd.scoreValue(), 0) << "only a level skin is scaled";
}

TEST(BallSkin, ConditionTexts) {
  EXPECT_EQ(gyrel::ReturnSkinCondition(Skin(ConditionType::Score, 1000)), "1000 Pts");
  EXPECT_EQ(gyrel::ReturnSkinCondition(Skin(ConditionType::Level, 3)), "Level 3");
}
