// A drag turns the tower under the finger: the near side of the top tier
// follows the finger across the screen, as a player sees it.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "WindowSupport.h"

using namespace gyrel::window_test;

namespace {

struct DragCase {
  const char* name;
  int dx;  // pixels the finger moves while held
  int direction;  // where the obstacle must move on screen: +1 right, −1 left, 0 nowhere
};

void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class DragTurn : public ::testing::TestWithParam<DragCase> {};

// The obstacle's pixels on the near half of the top tier: below its axis row.
Blob NearObstacle(const Picture& shot, const Rgb& wall, const Rgb& obstacle) {
  const auto top = FindTowerTop(shot, wall);
  if (!top) return {};
  const Shade anyLight{0.35f, 1.3f, 0.12f};
  return shot.Find(obstacle, anyLight, {top->left, top->axisRow, top->right + 1, shot.height()});
}

}  // namespace

TEST_P(DragTurn, NearSideOfTheTowerFollowsTheFinger) {
  const DragCase& c = GetParam();
  MarkedContent content;
  TempDir run;
  // The finger goes down well before the first picture and stays down, so
  // the time runs at its normal pace; it moves in four steps between the pictures.
  const std::string script = run.path() + "/drag.txt";
  {
    std::ofstream s(script);
    s << "20 press 270 300\n";
    for (int i = 1; i <= 4; ++i) s << 40 + i << " move " << 270 + c.dx * i / 4 << " 300\n";
  }
  const std::string before = run.path() + "/before.png", after = run.path() + "/after.png";
  const RunResult r = RunGyrel({"--headless", "--seed", "1", "--content-dir", content.dir(), "--save-dir",
                                run.path(), "--input", script, "--screenshot", "40:" + before, "--screenshot",
                                "50:" + after},
                               run.path() + "/log.txt");
  ASSERT_EQ(r.exitCode, 0) << r.log;

  const auto theme = content.Theme("Dusk");  // a first run's theme
  const Rgb wall = Rgb::FromHex(theme["wallColor"]), obstacle = Rgb::FromHex(theme["obstacleColor"]);
  const auto a = Picture::Load(before), b = Picture::Load(after);
  ASSERT_TRUE(a && b);
  const Blob was = NearObstacle(*a, wall, obstacle), is = NearObstacle(*b, wall, obstacle);
  ASSERT_GT(was.count, 150) << "the obstacle is not on the near side of the top tier before the drag";
  ASSERT_GT(is.count, 150) << "the obstacle is not on the near side of the top tier after the drag";
  const double shift = is.cx - was.cx;
  RecordProperty("shift", std::to_string(shift));
  if (c.direction == 0) {
    EXPECT_LT(std::abs(shift), 3.0) << "the tower turned without a drag";
  } else {
    // 60 pixels turn the tower by about 24°: the obstacle, about 0.7 from
    // the axis and seen from the side it turns towards, crosses a good part
    // of its own width either way.
    EXPECT_GT(shift * c.direction, 10.0) << "the obstacle moved " << shift << " pixels";
  }
}

INSTANTIATE_TEST_SUITE_P(Drags, DragTurn,
                         ::testing::Values(DragCase{"Right", 60, +1}, DragCase{"Left", -60, -1},
                                           DragCase{"Held", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });
