// Revives in the bot's runs, read back from the trace: in the half second
// after a revive the ball neither dies nor bounces anywhere but on the fresh
// start tier 1 below it (never on the tier it had already passed).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Support.h"

using gyrel::test::TempDir;
using nlohmann::json;

namespace {

// The bot at skill 0.6 reacts late and aims off, so it dies at times and
// takes the revive. Seeds whose runs take a revive within their first 8500 frames (a full-screen
// ad holds the game for some of them: a video 900, an interstitial 300).
constexpr unsigned kSeeds[] = {14, 17, 18};
constexpr int kFrames = 8500;
constexpr double kWatchSeconds = 0.5;

std::vector<json> ReadTrace(const std::string& path) {
  std::ifstream in(path);
  std::vector<json> out;
  for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
  return out;
}

}  // namespace

TEST(ReviveRuns, NoDeathAndNoBounceOnThePassedTierRightAfterAnyRevive) {
  int revives = 0;
  for (const unsigned seed : kSeeds) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TempDir dir;
    const std::string trace = dir.path() + "/t.jsonl";
    const std::string cmd = std::string(GYREL_EXE) + " --headless --autoplay-skill 0.6 --seed " + std::to_string(seed) +
                            " --frames " + std::to_string(kFrames) + " --trace " + trace + " --save-dir " +
                            dir.path() + "/save > " + dir.path() + "/out.txt 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    const std::vector<json> events = ReadTrace(trace);
    for (size_t i = 0; i < events.size(); ++i) {
      if (events[i]["event"] != "ball_revived") continue;
      ++revives;
      const double at = events[i]["time"];
      // The fresh start tier lies 1 below the revived ball, which rests 0.15 above it.
      const float freshBounceY = events[i]["y"].get<float>() - 1 + 0.15f;
      for (size_t k = i + 1; k < events.size() && events[k]["time"].get<double>() - at <= kWatchSeconds; ++k) {
        const json& e = events[k];
        SCOPED_TRACE(e.dump());
        EXPECT_NE(e["event"], "death");
        if (e["event"] == "bounce") {
          EXPECT_NEAR(e["y"].get<float>(), freshBounceY, 1e-3f);
        }
      }
    }
  }
  EXPECT_GE(revives, 3) << "the runs took their revives";
}
