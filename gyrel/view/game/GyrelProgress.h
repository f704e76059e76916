#pragma once
// The player's progress as one record: what the save file holds, member for
// member in file order, with the values a record made in code starts with.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gyrel {

/// The saved progress: level, settings, total score, chosen skin and theme, unlock flags.
struct GyrelProgress {
  std::int32_t level = 1;                     ///< one-based level number
  bool musicOn = false;                       ///< music setting
  bool soundOn = false;                       ///< sound setting
  std::int32_t score = 0;                     ///< total score
  bool vibrateOn = false;                     ///< vibration setting
  std::int32_t currentSelectedSkinIndex = 0;  ///< chosen skin, an index into the sorted skin list
  std::int32_t currentThemeIndex = 0;         ///< current colour theme
  std::vector<bool> unlockedSkins;            ///< one flag per skin in sorted order
  bool themeChanged = true;                   ///< the theme was already changed for the current level

  /// Member-wise equality.
  bool operator==(const GyrelProgress&) const = default;
};

/// Puts loaded values that no play could have saved back in range, with a
/// warning: a level below 1 becomes 1, a total score below 0 becomes 0, a skin
/// or theme index outside its list becomes 0. A level above the level count
/// stays (the level model clamps its own index).
void FallBackToPlayableValues(GyrelProgress& progress, std::size_t skinCount, std::size_t themeCount);

}  // namespace gyrel
