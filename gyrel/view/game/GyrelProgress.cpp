#include "gyrel/view/game/GyrelProgress.h"

namespace gyrel {

namespace {
bool IndexInside(std::int32_t index, std::size_t count) {
  return index >= 0 && static_cast<std::size_t>(index) < count;
}
}  // namespace

void FallBackToAuthoredLists(GyrelProgress& progress, std::size_t skinCount, std::size_t themeCount) {
  if (progress.level < 1) progress.level = 1;
  if (!IndexInside(progress.currentSelectedSkinIndex, skinCount)) progress.currentSelectedSkinIndex = 0;
  if (!IndexInside(progress.currentThemeIndex, themeCount)) progress.currentThemeIndex = 0;
}

}  // namespace gyrel
