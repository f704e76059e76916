#include "gyrel/view/game/GyrelProgress.h"

#include <spdlog/spdlog.h>

namespace gyrel {

namespace {
bool IndexInside(std::int32_t index, std::size_t count) {
  return index >= 0 && static_cast<std::size_t>(index) < count;
}
}  // namespace

void FallBackToPlayableValues(GyrelProgress& progress, std::size_t skinCount, std::size_t themeCount) {
  const auto fallBack = [](std::int32_t& value, std::int32_t to, const char* what) {
    spdlog::warn("[progress] the saved {} {} is out of range; the game goes on from {}", what, value, to);
    value = to;
  };
  if (progress.level < 1) fallBack(progress.level, 1, "level");
  // Points only ever add up: a total below 0 would show on the HUD as it is
  // and keep the score skins locked until the player had won it back.
  if (progress.score < 0) fallBack(progress.score, 0, "total score");
  if (!IndexInside(progress.currentSelectedSkinIndex, skinCount)) {
    fallBack(progress.currentSelectedSkinIndex, 0, "skin index");
  }
  if (!IndexInside(progress.currentThemeIndex, themeCount)) fallBack(progress.currentThemeIndex, 0, "theme index");
}

}  // namespace gyrel
