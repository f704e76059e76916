/*
 * Holds the unlock rules of the skins: their ranking, the test against score and level, and the
 * text shown for them. Ranking converts level thresholds to points so that both kinds share one
 * scale, while the unlock test compares the raw thresholds.
 */
#include "gyrel/view/ball/BallSkin.h"

#include <algorithm>

#include "engine/core/SaturatingMath.h"

namespace gyrel {

namespace {
constexpr std::int32_t kPointsPerLevel = 1500;
}  // namespace

// Level 10 ranks as 15000, after a skin that needs 12000 points.
std::int32_t BallSkin::scoreValue() const {
  if (unlockCondition != ConditionType::Level) return minRequiredValue;
  // A huge level threshold saturates instead of wrapping, so it still ranks last.
  return engine::SaturatingMul(minRequiredValue, kPointsPerLevel);
}

// Compares instead of subtracting, which could overflow.
int BallSkin::CompareTo(const BallSkin& other) const {
  const std::int32_t mine = scoreValue();
  const std::int32_t theirs = other.scoreValue();
  return mine < theirs ? -1 : (mine > theirs ? 1 : 0);
}

void SortBallSkins(std::vector<BallSkin>& skins) {
  std::sort(skins.begin(), skins.end(), [](const BallSkin& a, const BallSkin& b) { return a.CompareTo(b) < 0; });
}

std::vector<bool> UpdateConditions(const std::vector<BallSkin>& skins, int score, int level) {
  std::vector<bool> unlocked;
  unlocked.reserve(skins.size());
  for (const BallSkin& skin : skins) {
    switch (skin.unlockCondition) {
      case ConditionType::Score: unlocked.push_back(score >= skin.minRequiredValue); break;
      case ConditionType::Level: unlocked.push_back(level >= skin.minRequiredValue); break;
      // Other conditions stay locked, yet still add a flag, keeping the result aligned with the
      // skins.
      default: unlocked.push_back(false); break;
    }
  }
  return unlocked;
}

std::string ReturnSkinCondition(const BallSkin& skin) {
  switch (skin.unlockCondition) {
    case ConditionType::Score: return std::to_string(skin.minRequiredValue) + " Pts";
    case ConditionType::Level: return "Level " + std::to_string(skin.minRequiredValue);
    default: return "Unavailable";
  }
}

}  // namespace gyrel
