// The game played by its bot from the command line, read back from the
// trace: it gets through levels, every tier it falls through scores by the
// multiplier table, the totals add up from the start of each run, and the
// ball dies only on an obstacle touched outside a boost and super speed.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "ShellRun.h"
#include "Support.h"

using gyrel::test::TempDir;
using nlohmann::json;

namespace {

// Runs the game with `args`, adds what it printed to `output`, returns its exit code.
int RunGyrel(const std::string& args, std::string* output) {
  const gyrel::test::Outcome run = gyrel::test::Shell(std::string(GYREL_EXE) + " " + args);
  *output += run.out;
  return run.code;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<json> ReadTrace(const std::string& path) {
  std::ifstream in(path);
  std::vector<json> out;
  for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
  return out;
}

// Points for a tier fallen through at each multiplier, outside a boost.
const std::map<int, int> kPointsByMultiplier = {{0, 5}, {1, 10}, {2, 25}, {3, 50}};

}  // namespace

TEST(AutoplayRun, TheBotFinishesLevelsAndEveryScoreAndDeathFollowsTheRules) {
  TempDir dir;
  const std::string trace = dir.path() + "/t.jsonl";
  std::string output;
  const int code = RunGyrel("--headless --autoplay --seed 1 --frames 30000 --trace " + trace +
                                " --save-dir " + dir.path() + "/save",
                            &output);
  ASSERT_EQ(code, 0) << output;
  const std::vector<json> events = ReadTrace(trace);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back()["event"], "quit");
  EXPECT_EQ(events.back()["frames"], 30000);

  // What the ball should hold, followed event by event.
  int total = 0, multiplier = 0, boost = 0;
  std::vector<int> finished;
  int scores = 0, deaths = 0;
  for (size_t i = 0; i < events.size(); ++i) {
    const json& e = events[i];
    const std::string name = e["event"];
    SCOPED_TRACE(e.dump());
    if (name == "ball_start") {
      // A run starts from the saved total, at multiplier 0, without a boost.
      total = e["score"];
      multiplier = boost = 0;
    } else if (name == "ball_revived") {
      EXPECT_EQ(e["score"], total);  // a revive keeps the run's points
      multiplier = boost = 0;
    } else if (name == "bounce" || name == "level_end") {
      multiplier = 0;
    } else if (name == "boost") {
      boost = 3;
    } else if (name == "smash") {
      EXPECT_EQ(e["points"], e["superSpeed"] == true ? 100 : 0);
      total += e["points"].get<int>();
    } else if (name == "score") {
      ++scores;
      EXPECT_EQ(e["multiplierBefore"], multiplier);
      EXPECT_EQ(e["boostBefore"], boost);
      int points, after;
      if (boost > 0) {
        // Under a boost: 50 while tiers are left, 5 for the last; the
        // multiplier is 3 until the boost runs out, then 1.
        boost -= 1;
        points = boost > 0 ? 50 : 5;
        after = boost > 0 ? 3 : 1;
      } else {
        points = kPointsByMultiplier.at(multiplier);
        after = std::min(multiplier + 1, 3);
      }
      EXPECT_EQ(e["points"], points);
      EXPECT_EQ(e["multiplier"], after);
      EXPECT_EQ(e["boostCounter"], boost);
      EXPECT_EQ(e["superSpeed"], after == 3);
      total += points;
      EXPECT_EQ(e["total"], total);
      multiplier = after;
    } else if (name == "death") {
      ++deaths;
      // Right after the contact with an obstacle that counted, outside a boost and super speed.
      ASSERT_GT(i, 0u);
      const json& before = events[i - 1];
      EXPECT_EQ(before["event"], "contact");
      EXPECT_EQ(before["tag"], "Obstacle");
      EXPECT_EQ(before["superSpeed"], false);
      EXPECT_EQ(before["boostCounter"], 0);
      EXPECT_EQ(before["frame"], e["frame"]);
      EXPECT_EQ(e["score"], total);
    }
    if (name == "level_end") {
      EXPECT_EQ(e["score"], total);
      finished.push_back(e["levelNo"]);
    }
  }
  ASSERT_GE(finished.size(), 3u);
  for (size_t k = 0; k < finished.size(); ++k) EXPECT_EQ(finished[k], static_cast<int>(k) + 1);
  EXPECT_GT(scores, 3 * 5);
  // Every obstacle touched outside a boost and super speed was a death.
  int fatalContacts = 0;
  for (const json& e : events) {
    if (e["event"] == "contact" && e["tag"] == "Obstacle" && e["superSpeed"] == false &&
        e["boostCounter"] == 0) {
      ++fatalContacts;
    }
  }
  EXPECT_EQ(fatalContacts, deaths);
}

TEST(AutoplayRun, ALowerSkillDiesAtTimesOnTheSameTowerAndRepeatsForASeed) {
  TempDir dir;
  // A run of the bot at `args`, its trace's text.
  const auto run = [&](const std::string& name, const std::string& args) {
    const std::string trace = dir.path() + "/" + name + ".jsonl";
    std::string output;
    const int code = RunGyrel("--headless --seed 1 --frames 24000 " + args + " --trace " + trace + " --save-dir " +
                                  dir.path() + "/" + name,
                              &output);
    EXPECT_EQ(code, 0) << output;
    return trace;
  };
  const std::string best = run("best", "--autoplay");
  const std::string one = run("one", "--autoplay-skill 1");
  const std::string low = run("low", "--autoplay-skill 0.4");
  const std::string lowAgain = run("low_again", "--autoplay-skill 0.4");
  // Skill 1 is the bot at its best, frame for frame.
  EXPECT_EQ(ReadText(best), ReadText(one));
  // The same seed plays the same clumsy game again.
  EXPECT_EQ(ReadText(low), ReadText(lowAgain));

  const auto count = [](const std::vector<json>& events, const char* name) {
    return std::count_if(events.begin(), events.end(), [&](const json& e) { return e["event"] == name; });
  };
  const std::vector<json> bestEvents = ReadTrace(best), lowEvents = ReadTrace(low);
  EXPECT_GE(count(lowEvents, "death"), 2) << "a clumsy bot touches obstacles";
  EXPECT_GT(count(lowEvents, "death"), count(bestEvents, "death"));
  EXPECT_GE(count(lowEvents, "level_end"), 1) << "and still gets through a level";
  // Its errors come from a stream of its own: the game rolls the same first tower.
  const auto firstTower = [](const std::vector<json>& events) {
    for (const json& e : events) {
      if (e["event"] == "tower_assembled") return e["tiers"];
    }
    return json();
  };
  EXPECT_EQ(firstTower(lowEvents), firstTower(bestEvents));
  EXPECT_FALSE(firstTower(lowEvents).is_null());
}
