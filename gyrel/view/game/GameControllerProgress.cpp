// The game controller's progress, skin and theme operations. The controller
// is the only writer of the save file.
#include "engine/app/Trace.h"
#include "engine/core/SaturatingMath.h"
#include "engine/core/Scene.h"
#include "gyrel/view/ball/BallMaterialApplier.h"
#include "gyrel/view/game/GameController.h"
#include "gyrel/view/game/GyrelProgress.h"
#include "gyrel/view/game/ProgressStore.h"
#include "gyrel/view/ui/GyrelMaterialApplier.h"
#include "gyrel/view/ui/UIController.h"

namespace gyrel {

using engine::Trace;

void GameController::SaveProgress() {
  unlockedSkins = _skinApplier->UpdateConditions(score, levelNo);
  SaveProgressAt(levelNo, unlockedSkins);
}

void GameController::SaveProgressAt(int level, const std::vector<bool>& unlocked) {
  GyrelProgress record;
  record.level = level;
  record.musicOn = musicOn;
  record.soundOn = soundOn;
  record.score = score;
  record.vibrateOn = vibrateOn;
  record.unlockedSkins = unlocked;
  record.currentSelectedSkinIndex = currentSelectedSkinIndex;
  record.currentThemeIndex = currentThemeIndex;
  record.themeChanged = themeChanged;
  ProgressStore* store = scene().GetService<ProgressStore>();
  // Told once the file is written (at once, or in a later frame when the
  // store writes in the background); a failed write is logged by the store
  // and keeps the previous file.
  const auto report = [record](bool saved) {
    Trace::Get().Emit("progress_saved", [&] {
      return Trace::Fields{{"saved", saved},
                           {"level", record.level},
                           {"score", record.score},
                           {"skin", record.currentSelectedSkinIndex},
                           {"theme", record.currentThemeIndex},
                           {"themeChanged", record.themeChanged},
                           {"soundOn", record.soundOn},
                           {"vibrateOn", record.vibrateOn}};
    });
  };
  if (store) {
    store->SaveThen(record, report);
  } else {
    report(false);
  }
}

void GameController::OnApplicationQuit() {
  // Quitting on the level-end screen (or on a pause taken over it) keeps the
  // level just completed, saved as the next-level control would save it.
  if (testGyrel || !_uiController) return;
  if (_uiController->lastActiveMessage != UIController::MessageState::CONTINUE) return;
  levelNo = engine::SaturatingAdd(levelNo, 1);
  Trace::Get().Emit("level_kept_on_quit", [&] { return Trace::Fields{{"levelNo", levelNo}}; });
  SaveProgress();
}

void GameController::KeepCompletedLevelWhileAway() {
  // A phone closes an app (a browser its tab) that is away without a word to
  // it: the level just completed is written as the next-level control would
  // write it, while the screen stays as it is. The level number in play is
  // left alone, so "next level" on coming back saves the same level again
  // and a quit on the screen keeps it once more, not one level further.
  if (testGyrel || !_uiController) return;
  if (_uiController->lastActiveMessage != UIController::MessageState::CONTINUE) return;
  const int next = engine::SaturatingAdd(levelNo, 1);
  Trace::Get().Emit("level_kept_while_away", [&] { return Trace::Fields{{"levelNo", next}}; });
  SaveProgressAt(next, _skinApplier->UpdateConditions(score, next));
}

void GameController::LoadProgress() {
  ProgressStore* store = scene().GetService<ProgressStore>();
  std::optional<GyrelProgress> loaded = store ? store->Load() : std::nullopt;
  if (!loaded) {
    // First run (or an unreadable file, already kept aside by the store).
    score = 0;
    levelNo = 1;
    currentSelectedSkinIndex = 0;
    currentThemeIndex = 0;
    themeChanged = true;
    Trace::Get().Emit("progress_loaded", [&] { return Trace::Fields{{"firstRun", true}}; });
    SaveProgress();
    return;
  }
  // Values that no play could have saved (a level below 1, a negative total,
  // an index outside the authored lists) fall back to the start.
  FallBackToPlayableValues(*loaded, _skinApplier->ballSkins.size(), _themeApplier->themes.size());
  CopyFromProgress(*loaded);
  Trace::Get().Emit("progress_loaded", [&] {
    return Trace::Fields{{"firstRun", false}, {"level", levelNo}, {"score", score}};
  });
}

void GameController::CopyFromProgress(const GyrelProgress& p) {
  levelNo = p.level;
  musicOn = p.musicOn;
  soundOn = p.soundOn;
  score = p.score;
  vibrateOn = p.vibrateOn;
  unlockedSkins = p.unlockedSkins;
  currentSelectedSkinIndex = p.currentSelectedSkinIndex;
  currentThemeIndex = p.currentThemeIndex;
  themeChanged = p.themeChanged;
}

void GameController::ApplySkinFromIndex(int index) {
  _skinApplier->ApplySkin(_skinApplier->ballSkins[static_cast<size_t>(index)]);
  currentSelectedSkinIndex = index;
  SaveProgress();
}

std::string GameController::ReturnBallSkinIcon(int index) const {
  return _skinApplier->ballSkins[static_cast<size_t>(index)].icon;
}

std::string GameController::ReturnSkinCondition(int index) const {
  return gyrel::ReturnSkinCondition(_skinApplier->ballSkins[static_cast<size_t>(index)].skin);
}

void GameController::ChangeTheme() {
  const int count = static_cast<int>(_themeApplier->themes.size());
  int r = scene().random().Range(0, count);
  if (r == currentThemeIndex) r += 1;
  if (r >= count) r = 0;
  currentThemeIndex = r;
  _themeApplier->ApplyTheme(_themeApplier->themes[static_cast<size_t>(r)]);
  themeChanged = true;
  Trace::Get().Emit("theme_changed", [&] { return Trace::Fields{{"theme", r}, {"levelNo", levelNo}}; });
  SaveProgress();
}

}  // namespace gyrel
