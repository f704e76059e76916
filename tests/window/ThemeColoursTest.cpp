// The saved theme paints the tower and the saved skin the ball: a picture of
// the first frames shows the theme's wall and obstacle colours in the
// tower's part of the frame and the skin's colour on the ball, and not the
// colours of a theme that was not chosen.
#include <gtest/gtest.h>

#include <optional>

#include "WindowSupport.h"
#include "engine/io/PosixFileSystem.h"
#include "gyrel/view/game/ProgressStore.h"

using namespace gyrel::window_test;

namespace {

struct ThemeCase {
  const char* name;
  std::optional<gyrel::GyrelProgress> save;  // none: a first run
  const char* theme;                         // the theme it must show
  const char* skin;                          // the skin it must show
  const char* otherTheme;                    // a theme whose walls must not show
};

gyrel::GyrelProgress Saved(int theme, int skin) {
  gyrel::GyrelProgress p;
  p.level = 1;
  p.score = 12000;
  p.currentThemeIndex = theme;
  p.currentSelectedSkinIndex = skin;
  p.unlockedSkins.assign(8, true);
  p.themeChanged = true;
  return p;
}

void PrintTo(const ThemeCase& c, std::ostream* os) { *os << c.name; }

class ThemeColours : public ::testing::TestWithParam<ThemeCase> {};

}  // namespace

TEST_P(ThemeColours, TowerShowsTheThemeAndTheBallTheSkin) {
  const ThemeCase& c = GetParam();
  MarkedContent content;
  TempDir run;
  if (c.save) {
    engine::PosixFileSystem files;
    gyrel::ProgressStore store(files, run.path());
    ASSERT_TRUE(store.Save(*c.save));
  }
  // Without a finger on the screen the start runs in slow motion: at frame
  // 60 the ball still hangs over the top tier.
  const std::string shot = run.path() + "/shot.png", trace = run.path() + "/trace.jsonl";
  const RunResult r = RunGyrel({"--headless", "--seed", "1", "--content-dir", content.dir(), "--save-dir",
                                run.path(), "--trace", trace, "--screenshot", "60:" + shot},
                               run.path() + "/log.txt");
  ASSERT_EQ(r.exitCode, 0) << r.log;
  const auto themes = ReadTrace(trace, "theme_applied"), skins = ReadTrace(trace, "skin_applied");
  ASSERT_FALSE(themes.empty());
  ASSERT_FALSE(skins.empty());
  EXPECT_EQ(themes.back()["theme"], c.theme);
  EXPECT_EQ(skins.back()["skin"], c.skin);

  const auto theme = content.Theme(c.theme), other = content.Theme(c.otherTheme);
  const Rgb wall = Rgb::FromHex(theme["wallColor"]), obstacle = Rgb::FromHex(theme["obstacleColor"]);
  const Rgb ball = Rgb::FromHex(content.Skin(c.skin)["ballColor"]);
  const auto picture = Picture::Load(shot);
  ASSERT_TRUE(picture);
  const auto top = FindTowerTop(*picture, wall);
  ASSERT_TRUE(top) << "no wall colour anywhere";
  // The tower's part of the frame: as wide as its nearest tier, from its top down.
  const Region tower{top->left, top->top, top->right + 1, picture->height()};
  EXPECT_GT(top->right - top->left, picture->width() / 3) << "the top tier is not in view";

  const Blob walls = picture->Find(wall, {}, tower);
  const Blob obstacles = picture->Find(obstacle, {0.35f, 1.3f, 0.12f}, tower);
  const Blob foreign = picture->Find(Rgb::FromHex(other["wallColor"]), {}, tower);
  EXPECT_GT(walls.count, 5000);
  EXPECT_GT(obstacles.count, 300);
  EXPECT_LT(foreign.count, walls.count / 50) << c.otherTheme << "'s walls show";

  // The ball hangs above the top tier's axis, within the tier's width.
  const int half = top->axisRow - top->top;
  const Region above{top->left, top->top - half, top->right + 1, top->axisRow + half / 2};
  const Blob balls = picture->Find(ball, {0.5f, 1.3f, 0.08f}, above);
  EXPECT_GT(balls.count, 300) << "no ball of the skin's colour over the tower";
  EXPECT_LT(balls.maxX - balls.minX, 90) << "the skin's colour is spread over more than a ball";
  EXPECT_LT(balls.maxY - balls.minY, 90) << "the skin's colour is spread over more than a ball";
  EXPECT_NEAR(balls.cx, (top->left + top->right) / 2.0, 40) << "the ball is not over the axis";
}

INSTANTIATE_TEST_SUITE_P(Saves, ThemeColours,
                         ::testing::Values(ThemeCase{"FirstRun", std::nullopt, "Dusk", "Classic", "Candy"},
                                           ThemeCase{"SavedCandyAndEmber", Saved(2, 2), "Candy", "Ember", "Dusk"},
                                           ThemeCase{"SavedForestAndViolet", Saved(3, 4), "Forest", "Violet",
                                                     "Mint"}),
                         [](const auto& info) { return std::string(info.param.name); });
