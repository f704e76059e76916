// Assembling a level's tower from the level list and the tier templates.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "Support.h"
#include "engine/core/Object.h"
#include "gyrel/model/level/LevelModel.h"
#include "gyrel/view/game/GameController.h"
#include "gyrel/view/ui/GyrelMaterialApplier.h"

using namespace gyrel;
using gyrel::test::Game;

namespace {

// Builds towers through the real GameController and measures the transforms that result. Tests
// read the tiers from _gyrelList, top one first, and rebuild with RestartLevel or with ClearLevel
// followed by CreateLevel, setting the level or theme state beforehand. Random choices are covered
// by repeating the assembly and either checking each result or gathering the distinct ones in a
// set. LocalYaw gives a tier's turn relative to its parent, the controller's transform, so the
// tower's own rotation stays out of it.
float LocalYaw(const engine::Object& tier) { return tier.transform().localEulerAngles().y; }

}  // namespace

TEST(TowerAssembly, FirstTierHasYawZeroAndTheOthersWholeDegrees) {
  Game game;
  game.Start();
  auto& gc = game.Get<GameController>();
  std::set<int> yaws;
  for (int run = 0; run < 20; ++run) {
    ASSERT_GE(gc._gyrelList.size(), 2u);
    EXPECT_NEAR(LocalYaw(*gc._gyrelList[0]), 0.0f, 1e-3f);
    for (size_t i = 1; i < gc._gyrelList.size(); ++i) {
      const float yaw = LocalYaw(*gc._gyrelList[i]);
      const float rounded = std::round(yaw);
      EXPECT_NEAR(yaw, rounded, 2e-3f);
      // A yaw a hair under a full turn, such as 359.9995, rounds to 360; the remainder brings it
      // back to 0, the same direction.
      const int whole = static_cast<int>(rounded) % 360;
      EXPECT_GE(whole, 0);
      EXPECT_LE(whole, 359);
      yaws.insert(whole);
    }
    // Builds the tower that the next round measures.
    gc.RestartLevel();
  }
  // Rebuilding the same tower would add nothing to the set after the first round.
  EXPECT_GT(yaws.size(), 30u) << "yaws are drawn at random for every tower";
}

TEST(TowerAssembly, FourTierPathStacksDownwardsWithRingsAndTheEndBelow) {
  Game game(1, [](const auto& content) {
    content.Edit("levels.json", [](nlohmann::json& j) {
      // Runs before the session is created, so the game loads this path as its first level.
      j["levels"][0]["GyrelPath"] = {"Start", "Easy", "Easy", "Hard"};
    });
  });
  game.Start();
  auto& gc = game.Get<GameController>();
  // Taken from the game, so the expected heights follow the authored spacing.
  const float m = gc._gyrelMargin;
  ASSERT_EQ(gc._gyrelList.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    const engine::Object& tier = *gc._gyrelList[i];
    EXPECT_EQ(tier.transform().parent(), &gc.transform());
    EXPECT_NEAR(tier.transform().position().y, -static_cast<float>(i) * m, 1e-4f);
    // Two rings per tier: at the tier and 2.5 above it, laid flat.
    std::vector<float> ringHeights;
    // A tier has other children as well, so the rings are picked out by name. Their heights keep
    // the order of the children, and the checks below rely on the lower ring coming first.
    for (const engine::Transform* c : tier.transform().children()) {
      if (c->object().name() != "gyrelCircle") continue;
      ringHeights.push_back(c->position().y - tier.transform().position().y);
      const engine::Vector3 e = c->eulerAngles();
      EXPECT_NEAR(e.x, 90.0f, 0.05f);
    }
    ASSERT_EQ(ringHeights.size(), 2u);
    EXPECT_NEAR(ringHeights[0], 0.0f, 1e-4f);
    EXPECT_NEAR(ringHeights[1], 2.5f, 1e-4f);
  }
  // The end lies one margin below the last tier, which is at -3 margins.
  EXPECT_NEAR(gc.endCollider->transform().position().y, -4 * m, 1e-4f);
  // The distance from a height of 1 down to the end: 1 − (−4m) = 1 + 4m.
  EXPECT_NEAR(gc.maxDistanceToEnd, 1.0f + 4 * m, 1e-4f);
}

TEST(TowerAssembly, StartPlacesUseTheFirstStartTierOnTheFirstSixLevels) {
  Game game(3);
  game.Start();
  auto& gc = game.Get<GameController>();
  const auto& startGroup = game.session->content().tiers.StartGroup;
  ASSERT_GE(startGroup.size(), 2u) << "the content needs two start tiers to tell them apart";
  for (int level = 0; level < 6; ++level) {
    // One assembly could hit the first start tier by luck. With two equally likely tiers, eight in
    // a row would do so once in 256 times.
    for (int run = 0; run < 8; ++run) {
      gc.ClearLevel();
      // Levels count from 0 here, so 0 to 5 are the first six. The level is set before
      // CreateLevel, which assembles the tower for it.
      gc.LevelModel->SetCurrentLevel(level);
      gc.CreateLevel();
      EXPECT_EQ(gc._gyrelList[0]->name(), startGroup[0]->name()) << "level " << level + 1;
    }
  }
  std::set<std::string> seen;
  // Enough draws for each start tier to turn up, and the fixed seed of the session keeps the
  // outcome repeatable. Tiers are told apart by name, so two with the same name would count as
  // one.
  for (int run = 0; run < 40; ++run) {
    gc.ClearLevel();
    gc.LevelModel->SetCurrentLevel(6);
    gc.CreateLevel();
    seen.insert(gc._gyrelList[0]->name());
  }
  EXPECT_EQ(seen.size(), startGroup.size()) << "from level 7 any start tier may come";
}

TEST(TowerAssembly, LevelNumbersPastTheLastLevelAssembleTheLastPath) {
  Game game;
  game.Start();
  auto& gc = game.Get<GameController>();
  const auto& levels = game.session->content().levels.Levels;
  const size_t lastTiers = levels.back().GyrelPath.size();
  for (int number : {static_cast<int>(levels.size()) + 1, static_cast<int>(levels.size()) + 2,
                     static_cast<int>(levels.size()) + 30}) {
    gc.ClearLevel();
    // The number counts from 1 and the index from 0. With 10 levels, number 11 asks for index 10
    // and must be given 9, the last.
    EXPECT_EQ(gc.LevelModel->SetCurrentLevel(number - 1), static_cast<int>(levels.size()) - 1);
    // Set apart from the model, so the assembly sees the number past the end while the model stays
    // on the last level.
    gc.levelNo = number;
    gc.CreateLevel();
    EXPECT_EQ(gc._gyrelList.size(), lastTiers);
  }
  // Advancing from the last level stays on it.
  EXPECT_EQ(gc.LevelModel->SetCurrentLevel(gc.LevelModel->GetCurrentLevel() + 1),
            static_cast<int>(levels.size()) - 1);
}

TEST(TowerAssembly, ThemeChangesAtAssemblyOnlyWhenNotYetChangedAndTheLevelIsAMultipleOfFour) {
  Game game;
  game.Start();
  auto& gc = game.Get<GameController>();
  auto& themes = game.Get<GyrelMaterialApplier>();
  struct Case {
    int levelNo;
    bool changedBefore;
    bool expectChange;
  };
  for (const Case c : {Case{4, false, true}, Case{8, false, true}, Case{4, true, false},
                       Case{5, false, false}, Case{6, false, false}, Case{7, false, false}}) {
    gc.levelNo = c.levelNo;
    gc.themeChanged = c.changedBefore;
    const int before = gc.currentThemeIndex;
    // Loading the scene may have painted already, so only the difference across the rebuild
    // counts.
    const int paints = themes.paintCount();
    gc.ClearLevel();
    gc.CreateLevel();
    EXPECT_EQ(themes.paintCount() - paints, c.expectChange ? 1 : 0) << "level " << c.levelNo;
    if (c.expectChange) {
      EXPECT_NE(gc.currentThemeIndex, before);
      EXPECT_TRUE(gc.themeChanged);
    }
  }
}

TEST(TowerAssembly, AssemblyResetsTheTowerRotationAndPlacesTheCamera) {
  Game game;
  game.Start();
  auto& gc = game.Get<GameController>();
  // Leaves the tower turned and the camera away from its place, so the checks below pass only if
  // the assembly puts both back.
  gc.transform().Rotate(engine::math::kUp, 77.0f);
  gc.mainCamTransform->SetPosition({3, -20, 1});
  gc.ClearLevel();
  gc.CreateLevel();
  const engine::Quaternion q = gc.transform().rotation();
  // A rotation and its negated quaternion are the same turn, so w may be 1 or -1 when there is
  // none.
  EXPECT_NEAR(std::abs(q.w), 1.0f, 1e-5f);
  const engine::Vector3 cam = gc.mainCamTransform->position();
  EXPECT_FLOAT_EQ(cam.x, 0);
  EXPECT_FLOAT_EQ(cam.y, 5);
  EXPECT_FLOAT_EQ(cam.z, 0);
  // The tiers were built under the turned root, and end up unturned as a whole.
  EXPECT_NEAR(LocalYaw(*gc._gyrelList[0]), 0.0f, 1e-3f);
  EXPECT_NEAR(gc._gyrelList[0]->transform().eulerAngles().y, 0.0f, 1e-3f);
}
