// The colour theme across a player's way through the levels: every fourth
// level brings a new theme when it is entered through the next level, once
// more at its first restart in the same session, and never again after that;
// each change is saved at once and survives a new start of the game.
#include <gtest/gtest.h>

#include <iterator>

#include "PlaySupport.h"
#include "gyrel/view/ui/GyrelMaterialApplier.h"

using namespace gyrel;
using namespace gyrel::play;

namespace {

enum class Step { NextLevel, Restart };

/// Plays the run to its end and takes the next level, or dies and restarts,
/// as the player's controls do.
void Take(Game& game, Step step) {
  if (step == Step::NextLevel) {
    Arrange(game, {Under::Gap});
    ASSERT_FALSE(game.RunUntil("level_end").is_null());
    game.controller().NextLevel();
  } else {
    Arrange(game, {Under::Obstacle});
    ASSERT_FALSE(game.RunUntil("death").is_null());
    game.controller().RestartLevel();
  }
}

}  // namespace

TEST(ThemeAcrossLevels, EveryFourthLevelChangesItOnEntryAndAtItsFirstRestartOnly) {
  std::string savedFile;
  int savedTheme = -1;
  {
    Game game(TowerGame(1));
    game.Start();
    GameController& gc = game.controller();
    GyrelMaterialApplier& themes = game.Get<GyrelMaterialApplier>();
    ASSERT_GE(themes.themes.size(), 2u);
    // A first start saves a fresh record, whose theme counts as already changed.
    ASSERT_EQ(gc.levelNo, 1);
    ASSERT_TRUE(gc.themeChanged);

    struct Case {
      Step step;
      int levelNo;  // the level in play afterwards
      bool changes;
    };
    const Case cases[] = {
        {Step::NextLevel, 2, false}, {Step::NextLevel, 3, false}, {Step::NextLevel, 4, true},
        {Step::Restart, 4, true},    {Step::Restart, 4, false},   {Step::Restart, 4, false},
        {Step::NextLevel, 5, false}, {Step::Restart, 5, false},   {Step::NextLevel, 6, false},
        {Step::Restart, 6, false},   {Step::NextLevel, 7, false}, {Step::Restart, 7, false},
        {Step::NextLevel, 8, true},  {Step::Restart, 8, true},    {Step::Restart, 8, false},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.step == Step::NextLevel ? "next level to " : "restart of ") +
                   std::to_string(c.levelNo));
      const int before = gc.currentThemeIndex;
      const int paints = themes.paintCount();
      const size_t mark = game.events.size();
      Take(game, c.step);
      ASSERT_EQ(gc.levelNo, c.levelNo);

      const auto changed = game.Events("theme_changed", mark);
      ASSERT_EQ(changed.size(), c.changes ? 1u : 0u);
      EXPECT_EQ(themes.paintCount() - paints, c.changes ? 1 : 0);
      if (!c.changes) {
        EXPECT_EQ(gc.currentThemeIndex, before);
        continue;
      }
      // A different theme, painted on the shared materials.
      EXPECT_NE(gc.currentThemeIndex, before);
      EXPECT_EQ(changed[0]["theme"], gc.currentThemeIndex);
      EXPECT_EQ(changed[0]["levelNo"], c.levelNo);
      const ColorTheme& chosen = themes.themes[static_cast<size_t>(gc.currentThemeIndex)];
      EXPECT_EQ(themes.painted().wallColor, chosen.wallColor);
      EXPECT_EQ(themes.painted().backgroundColor, chosen.backgroundColor);

      // Saved at once, before the tower of that level is built ...
      size_t at = mark;
      while (game.events[at]["event"] != "theme_changed") ++at;
      const json& next = game.events[at + 1];
      EXPECT_EQ(next["event"], "progress_saved");
      EXPECT_EQ(next["saved"], true);
      EXPECT_EQ(next["theme"], gc.currentThemeIndex);
      EXPECT_EQ(next["themeChanged"], true);
      // ... and the file still says so after the step (a next level clears the
      // flag in play only, as its very last step).
      const auto file = game.session->store().Load();
      ASSERT_TRUE(file.has_value());
      EXPECT_EQ(file->currentThemeIndex, gc.currentThemeIndex);
      EXPECT_TRUE(file->themeChanged);
      EXPECT_EQ(gc.themeChanged, c.step == Step::Restart);
    }

    savedTheme = gc.currentThemeIndex;
    std::ifstream in(game.session->store().Path(), std::ios::binary);
    savedFile.assign(std::istreambuf_iterator<char>(in), {});
  }

  // A new start of the game on level 8, whose change was saved, keeps the theme.
  ASSERT_FALSE(savedFile.empty());
  Game again(TowerGame(1));
  std::ofstream(fs::path(again.saves.path()) / ProgressStore::kFileName, std::ios::binary) << savedFile;
  again.Start();
  EXPECT_EQ(again.controller().levelNo, 8);
  EXPECT_EQ(again.controller().currentThemeIndex, savedTheme);
  EXPECT_TRUE(again.Events("theme_changed").empty());
  again.controller().RestartLevel();
  EXPECT_TRUE(again.Events("theme_changed").empty());
}
