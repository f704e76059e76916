// The save file as the game controller writes and reads it.
#include <gtest/gtest.h>

#include "Support.h"
#include "engine/io/PosixFileSystem.h"
#include "gyrel/model/level/LevelModel.h"
#include "gyrel/view/ball/BallMaterialApplier.h"
#include "gyrel/view/game/GameController.h"
#include "gyrel/view/game/ProgressStore.h"
#include "gyrel/view/ui/UIController.h"
#include "engine/ui/Text.h"

using namespace gyrel;
using gyrel::test::Game;

namespace {

// Loads through a new store, so tests see what is on disk and not what the controller holds. It
// throws when nothing can be loaded, so a missing save can't pass for a default record.
GyrelProgress ReadSave(const std::string& folder) {
  engine::PosixFileSystem fs;
  ProgressStore store(fs, folder);
  auto p = store.Load();
  if (!p) throw std::runtime_error("no readable save in " + folder);
  return *p;
}

// Call it before Start(), which is when the game takes up the saved progress.
void WriteSave(const std::string& folder, const GyrelProgress& p) {
  engine::PosixFileSystem fs;
  ProgressStore store(fs, folder);
  if (!store.Save(p)) throw std::runtime_error("cannot save");
}

// Counts since the game was created, including saves made by Start(), so a test of later saves has
// to subtract an earlier count.
int Saves(const Game& g) { return static_cast<int>(g.Events("progress_saved").size()); }

}  // namespace

TEST(ProgressThroughGame, FirstLaunchWritesTheStartingRecordWithTheAuthoredSettings) {
  Game game;
  game.Start();
  auto& gc = game.Get<GameController>();
  const GyrelProgress saved = ReadSave(game.saves.path());
  EXPECT_EQ(saved.level, 1);
  EXPECT_EQ(saved.score, 0);
  EXPECT_EQ(saved.currentSelectedSkinIndex, 0);
  EXPECT_EQ(saved.currentThemeIndex, 0);
  EXPECT_TRUE(saved.themeChanged);
  // The scene authors music, sound and vibration on for a first run.
  EXPECT_TRUE(saved.musicOn);
  EXPECT_TRUE(saved.soundOn);
  EXPECT_TRUE(saved.vibrateOn);
  // The arguments are score, then level: the starting record's 0 and 1.
  EXPECT_EQ(saved.unlockedSkins, game.Get<BallMaterialApplier>().UpdateConditions(0, 1));
  EXPECT_EQ(saved.unlockedSkins.size(), game.session->content().skins.size());
  EXPECT_TRUE(saved.unlockedSkins[0]) << "the first skin is unlocked from the start";
  EXPECT_EQ(gc.levelNo, 1);
}

TEST(ProgressThroughGame, SavedUnlockListAlwaysFollowsTheSavedScoreAndLevel) {
  Game game;
  game.Start();
  auto& gc = game.Get<GameController>();
  auto& skins = game.Get<BallMaterialApplier>();
  // Each pair is {score, level}, and the same running game saves all four in turn.
  for (auto [score, level] : {std::pair{0, 1}, std::pair{2999, 2}, std::pair{3000, 3}, std::pair{50000, 20}}) {
    gc.score = score;
    gc.levelNo = level;
    // Three unlocked entries are planted so that a save which merely copied the controller's list
    // could be told from one that works it out from score and level.
    gc.unlockedSkins.assign(3, true);  // whatever the controller held before
    gc.SaveProgress();
    const GyrelProgress saved = ReadSave(game.saves.path());
    EXPECT_EQ(saved.unlockedSkins, skins.UpdateConditions(score, level)) << score << ", " << level;
    EXPECT_EQ(saved.score, score);
    EXPECT_EQ(saved.level, level);
  }
}

TEST(ProgressThroughGame, ThemeIndexSevenStartsWithThemeZeroAndIsRewrittenInTheSameStart) {
  Game game(1);
  GyrelProgress p;
  p.level = 3;
  p.score = 120;
  p.soundOn = true;
  p.currentThemeIndex = 7;
  p.themeChanged = true;
  WriteSave(game.saves.path(), p);
  game.Start();
  EXPECT_EQ(game.Get<GameController>().currentThemeIndex, 0);
  // Read straight after Start(), with no frame played in between, so the corrected index must have
  // been written during the start itself.
  EXPECT_EQ(ReadSave(game.saves.path()).currentThemeIndex, 0);
  // Level 3 survives, so only the theme index fell back and the rest of the save was kept.
  EXPECT_EQ(game.Get<GameController>().levelNo, 3);
}

// No play saves a total below 0: such a file starts from 0, as a level below 1
// starts from level 1, instead of a negative score on the HUD and score skins
// locked until the player had won the difference back.
TEST(ProgressThroughGame, ANegativeTotalScoreStartsFromZero) {
  Game game(1);
  GyrelProgress p;
  p.level = 3;
  p.score = -50000;
  WriteSave(game.saves.path(), p);
  game.Start();
  auto& gc = game.Get<GameController>();
  EXPECT_EQ(gc.score, 0);
  EXPECT_EQ(gc.levelNo, 3);
  EXPECT_EQ(game.Get<UIController>().scoreText->text(), "0");
  // The skins follow the corrected score together with the saved level: 0 and 3, not -50000 and 3.
  EXPECT_EQ(gc.unlockedSkins, game.Get<BallMaterialApplier>().UpdateConditions(0, 3));
  EXPECT_EQ(ReadSave(game.saves.path()).score, 0) << "the start's own save writes the fallback";
}

TEST(ProgressThroughGame, LevelPastTheListPlaysTheLastPathAndShowsItsOwnNumber) {
  Game game(1, [](const auto& content) {
    content.Edit("levels.json", [](nlohmann::json& j) {
      // Exactly 20 levels, whatever the shipped list holds.
      while (j["levels"].size() < 20) j["levels"].push_back(j["levels"][j["levels"].size() - 1]);
      while (j["levels"].size() > 20) j["levels"].erase(j["levels"].size() - 1);
      // Index 19 is the twentieth and last level. Its path is set here to five entries, so the
      // length checked below doesn't depend on the shipped content.
      j["levels"][19]["GyrelPath"] = {"Start", "Easy", "Normal", "Easy", "Easy"};
    });
  });
  GyrelProgress p;
  p.level = 25;
  WriteSave(game.saves.path(), p);
  game.Start();
  auto& gc = game.Get<GameController>();
  EXPECT_EQ(gc.levelNo, 25);
  // The model counts from 0, so level 25 would be index 24; it is held at the last index, 19,
  // while levelNo and the label keep 25.
  EXPECT_EQ(gc.LevelModel->GetCurrentLevel(), 19);
  EXPECT_EQ(gc._gyrelList.size(), 5u);
  EXPECT_EQ(game.Get<UIController>().levelText->text(), "Level 25");
}

TEST(ProgressThroughGame, TwoSoundTogglesWriteTwiceAndLeaveTheSettingAsBefore) {
  Game game;
  game.Start();
  auto& ui = game.Get<UIController>();
  const bool before = game.Get<GameController>().soundOn;
  // Taken after Start(), whose own save must not count towards the two toggles.
  const int saves = Saves(game);
  ui.ToggleSound();
  // Reading between the toggles shows that the first one reached the disk by itself; after both,
  // the setting is back where it began and would prove nothing.
  EXPECT_EQ(ReadSave(game.saves.path()).soundOn, !before);
  ui.ToggleSound();
  EXPECT_EQ(Saves(game) - saves, 2);
  EXPECT_EQ(ReadSave(game.saves.path()).soundOn, before);
}

TEST(ProgressThroughGame, AnUnreadableSaveIsKeptAsideAndTheGameStartsFresh) {
  Game game;
  const std::string path = game.saves.path() + "/gyrelProgress.fern";
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // Start() reads it.
  std::ofstream(path) << "not a save file at all";
  game.Start();
  EXPECT_EQ(game.Get<GameController>().levelNo, 1);
  // The fresh record takes over the original file name, and ReadSave would throw if the bad text
  // were still there.
  EXPECT_EQ(ReadSave(game.saves.path()).level, 1);
  int kept = 0;
  for (const auto& e : std::filesystem::directory_iterator(game.saves.path())) {
    // Matches names that begin with this prefix, so whatever follows ".bad" is accepted, while the
    // new save, which lacks ".bad", is not counted.
    if (e.path().filename().string().rfind("gyrelProgress.fern.bad", 0) == 0) {
      std::ifstream in(e.path());
      std::string content((std::istreambuf_iterator<char>(in)), {});
      EXPECT_EQ(content, "not a save file at all");
      ++kept;
    }
  }
  // Exactly one copy: zero would mean the player's file was lost, and two that it was set aside
  // twice.
  EXPECT_EQ(kept, 1);
}
