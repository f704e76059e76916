// The ads in a whole headless run of the program, read from its trace: a
// player who steers into obstacles and presses the confirm key now and then.
// With every ad watched, a death offers the revive, the video plays to its
// reward and the ball is revived; with every ad skipped, the video closed
// early leads to the restart option, and the third restart more than 30 s
// after the last interstitial try shows an interstitial.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "PlaySupport.h"

using gyrel::play::TempDir;
using nlohmann::json;

namespace {

// The input scripts were recorded on a tower of their own (tests/ads/content:
// the levels and tiers they steer into obstacles on), with four texts for
// each message (their random picks come from the game's one generator).
std::vector<json> RunAndTrace(const std::string& ads, const std::string& script, long frames) {
  TempDir dir;
  gyrel::play::ContentCopy content;
  for (const char* file : {"levels.json", "tiers.json"}) {
    std::ifstream in(std::string(GYREL_SOURCE_DIR) + "/tests/ads/content/" + file);
    content.Write(file, json::parse(in));
  }
  content.EditComponent("UI", "UIController", [](json& ui) {
    ui["restartMessages"] = {"So close!", "Try again", "Nearly there", "Keep going"};
    ui["levelEndMessages"] = {"Level complete!", "Smashing!", "Great run", "On fire"};
  });
  const std::string trace = dir.path() + "/t.jsonl";
  const std::string cmd = std::string(GYREL_EXE) + " --headless --ads " + ads + " --seed 3 --start-level 12 --content-dir " +
                          content.dir() + " --frames " +
                          std::to_string(frames) + " --input " + GYREL_SOURCE_DIR + "/tests/ads/" + script +
                          " --trace " + trace + " --save-dir " + dir.path() + " >/dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
  std::ifstream in(trace);
  std::vector<json> out;
  for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
  return out;
}

// The names of the events in `names`, in trace order.
std::vector<std::string> Sequence(const std::vector<json>& trace, const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const json& e : trace) {
    const std::string n = e["event"];
    for (const std::string& want : names) {
      if (n == want) out.push_back(n + (e.contains("kind") ? ":" + e["kind"].get<std::string>() : ""));
    }
  }
  return out;
}

}  // namespace

TEST(AdRun, WatchingTheVideoRevivesTheBallAfterItsCountdown) {
  const std::vector<json> trace = RunAndTrace("watch", "deaths.input", 3500);
  const std::vector<std::string> seq =
      Sequence(trace, {"death", "ui_restart_offer", "watch_ad", "ad_screen_open", "ad_screen_reward", "ad_screen_close",
                       "video_outcome", "revive"});
  const std::vector<std::string> expected = {"death", "ui_restart_offer", "watch_ad", "ad_screen_open:rewarded_video",
                                             "ad_screen_reward", "ad_screen_close:rewarded_video", "video_outcome",
                                             "revive"};
  ASSERT_GE(seq.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(seq.begin(), seq.begin() + expected.size()), expected);
  for (const json& e : trace) {
    if (e["event"] == "ad_screen_close") {
      EXPECT_GE(e["shownSeconds"].get<double>(), 15.0);
    }
    if (e["event"] == "video_outcome") {
      EXPECT_TRUE(e["rewarded"].get<bool>());
    }
  }
  // The 15 s of video held the game: 900 frames in which it did not move.
  EXPECT_GE(trace.back()["heldFrames"].get<long>(), 900);
  EXPECT_EQ(trace.back()["frames"], 3500);
}

TEST(AdRun, AVideoSkippedLeadsToTheRestartOption) {
  const std::vector<json> trace = RunAndTrace("skip", "deaths.input", 3500);
  int outcomes = 0;
  for (size_t k = 0; k < trace.size(); ++k) {
    EXPECT_NE(trace[k]["event"], "revive");
    if (trace[k]["event"] != "video_outcome") continue;
    ++outcomes;
    EXPECT_FALSE(trace[k]["rewarded"].get<bool>());
    bool offered = false;
    for (size_t j = k + 1; j < trace.size() && j < k + 5; ++j) {
      offered |= trace[j]["event"] == "ui_restart_offer" && trace[j]["revive"] == false;
    }
    EXPECT_TRUE(offered) << "restart option after the skipped video at event " << k;
  }
  EXPECT_GE(outcomes, 1);
}

TEST(AdRun, TheThirdRestartMoreThanThirtySecondsInShowsAnInterstitial) {
  // This player lets each revive offer run out and then restarts.
  const std::vector<json> trace = RunAndTrace("skip", "restarts.input", 10000);
  int restarts = 0;
  bool shown = false;
  for (const json& e : trace) {
    if (e["event"] == "restart") ++restarts;
    if (e["event"] == "ad_screen_open") {
      EXPECT_EQ(e["kind"], "interstitial");
    }
    if (e["event"] == "interstitial") {
      EXPECT_EQ(restarts, 3);
      EXPECT_TRUE(e["shown"].get<bool>());
      EXPECT_EQ(e["deathCount"], 3);
      EXPECT_GE(e["real"].get<double>(), 30.0);
      shown = true;
      break;
    }
  }
  EXPECT_TRUE(shown);
}
