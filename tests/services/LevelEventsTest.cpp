// The level events of a real run reach their files in the save folder.
#include <gtest/gtest.h>

#include <fstream>

#include "PlaySupport.h"

using namespace gyrel;
using namespace gyrel::play;

namespace {
std::vector<std::string> Names(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line)["name"]);
  return out;
}
}  // namespace

// Level 12 completed after the remote settings reported success: the
// breadcrumb with its level and the analytics event "levelpassed_12".
TEST(LevelEvents, ALevelCompletedReachesTheBreadcrumbsAndAnalytics) {
  GameOptions options = TowerGame(2);
  options.startLevel = 12;
  Game game(options);
  game.Start();
  Arrange(game, {Under::Gap, Under::Gap});
  ASSERT_FALSE(game.RunUntil("level_end").is_null());
  EXPECT_EQ(Names(game.saves.path() + "/breadcrumbs.jsonl"),
            (std::vector<std::string>{"game_started", "level_completed"}));
  std::ifstream crumbs(game.saves.path() + "/breadcrumbs.jsonl");
  std::string first, second;
  std::getline(crumbs, first);
  std::getline(crumbs, second);
  EXPECT_EQ(nlohmann::json::parse(second)["attributes"]["level"], "12");
  EXPECT_EQ(Names(game.saves.path() + "/analytics.jsonl"), (std::vector<std::string>{"levelpassed_12"}));
}
