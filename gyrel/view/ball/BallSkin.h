#pragma once
// The data side of a ball skin: what unlocks it, how skins are ranked against
// each other (a level counts as 1500 points), and which are unlocked for a
// given total score and level. The look (materials, gradients, icon) is added
// by the presentation layer.

#include <cstdint>
#include <string>
#include <vector>

namespace gyrel {

/// What unlocks a skin. Authored data may hold other values; such a skin is never unlocked.
enum class ConditionType : std::int32_t {
  Level = 0,  ///< reached level number
  Score = 1,  ///< total score
};

/// An authored skin, ranked by its score value.
struct BallSkin {
  ConditionType unlockCondition = ConditionType::Level;  ///< what unlocks it
  std::int32_t minRequiredValue = 0;                     ///< the level or the total score that unlocks it
  std::string name;                                      ///< the skin's name in the authored list

  /// The skin's rank: minRequiredValue × 1500 for a level skin, minRequiredValue otherwise.
  std::int32_t scoreValue() const;
  /// −1, 0 or 1 as this skin's score value is below, equal to or above the other's.
  int CompareTo(const BallSkin& other) const;
};

/// Sorts the skins by ascending score value; skins of equal value have no defined order.
void SortBallSkins(std::vector<BallSkin>& skins);

/// One flag per skin, in list order: unlocked by `score` (Score skins) or `level` (Level skins), thresholds inclusive.
std::vector<bool> UpdateConditions(const std::vector<BallSkin>& skins, int score, int level);

/// The skin's unlock text: "<n> Pts", "Level <n>", or "Unavailable" for an unknown condition.
std::string ReturnSkinCondition(const BallSkin& skin);

}  // namespace gyrel
