// A save at the top of its number range, played on by the bot: points added
// to a total of 2147483647 and a level after level 2147483647 stay at the
// most a saved int32 holds, the run is clean (no undefined behaviour under the
// sanitizer build), the save still reads back at the maximum, and so does
// the level kept by a quit on the level-end screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "ShellRun.h"
#include "Support.h"
#include "gyrel/view/game/GyrelProgress.h"
#include "gyrel/view/game/ProgressFormat.h"
#include "gyrel/view/game/ProgressStore.h"

using gyrel::test::TempDir;
using nlohmann::json;

namespace {

constexpr int kMax = std::numeric_limits<std::int32_t>::max();

// Runs the game with `args`, adds what it printed to `output`, returns its exit code.
int RunGyrel(const std::string& args, std::string* output) {
  const gyrel::test::Outcome run = gyrel::test::Shell(std::string(GYREL_EXE) + " " + args);
  *output += run.out;
  return run.code;
}

std::vector<json> Events(const std::string& trace, const std::string& name) {
  std::ifstream in(trace);
  std::vector<json> out;
  for (std::string line; std::getline(in, line);) {
    json e = json::parse(line);
    if (e["event"] == name) out.push_back(e);
  }
  return out;
}

/// Puts a save at the top of the range (level and score 2147483647) in `folder`.
void WriteTopSave(const std::string& folder) {
  std::filesystem::create_directories(folder);
  gyrel::GyrelProgress top;
  top.level = kMax;
  top.score = kMax;
  top.themeChanged = false;
  const std::vector<std::uint8_t> bytes = gyrel::WriteProgress(top);
  std::ofstream(folder + "/" + gyrel::ProgressStore::kFileName, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

/// The saved level and score, as --show-progress prints them.
json Shown(const std::string& folder) {
  std::string shown;
  EXPECT_EQ(RunGyrel("--show-progress " + folder + "/" + gyrel::ProgressStore::kFileName, &shown), 0) << shown;
  return json::parse(shown);
}

}  // namespace

TEST(SaturatedProgress, ScoreAndLevelAtTheInt32MaximumStayThereThroughPlayAndTheSave) {
  TempDir dir;
  const std::string saves = dir.path() + "/save";
  WriteTopSave(saves);

  const std::string trace = dir.path() + "/t.jsonl";
  std::string output;
  const int code =
      RunGyrel("--headless --autoplay --seed 1 --frames 9000 --trace " + trace + " --save-dir " + saves, &output);
  ASSERT_EQ(code, 0) << output;
  EXPECT_EQ(output.find("runtime error"), std::string::npos) << output;

  // Points were won on top of the saved total, and the total held.
  const std::vector<json> scores = Events(trace, "score");
  ASSERT_FALSE(scores.empty());
  for (const json& e : scores) {
    SCOPED_TRACE(e.dump());
    EXPECT_GT(e["points"].get<int>(), 0);
    EXPECT_EQ(e["total"], kMax);
  }
  // A level was finished and the next one is still the highest level number.
  const std::vector<json> ends = Events(trace, "level_end");
  ASSERT_FALSE(ends.empty()) << "the bot finished no level in the frames given";
  EXPECT_EQ(ends[0]["score"], kMax);
  const std::vector<json> next = Events(trace, "next_level");
  ASSERT_FALSE(next.empty());
  EXPECT_EQ(next[0]["levelNo"], kMax);
  const std::vector<json> saved = Events(trace, "progress_saved");
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(saved.back()["level"], kMax);
  EXPECT_EQ(saved.back()["score"], kMax);

  // The file on disk says the same.
  const json fields = Shown(saves);
  EXPECT_EQ(fields["level"], kMax);
  EXPECT_EQ(fields["score"], kMax);

  // Quitting on the level-end screen keeps the level just completed: the
  // same run, ended between the level end and the next level, saves the
  // level after the highest as the highest.
  WriteTopSave(saves);
  const long quitAt = (ends[0]["frame"].get<long>() + next[0]["frame"].get<long>()) / 2;
  const std::string quitTrace = dir.path() + "/quit.jsonl";
  output.clear();
  ASSERT_EQ(RunGyrel("--headless --autoplay --seed 1 --frames " + std::to_string(quitAt) + " --trace " + quitTrace +
                         " --save-dir " + saves,
                     &output),
            0)
      << output;
  EXPECT_EQ(output.find("runtime error"), std::string::npos) << output;
  const std::vector<json> kept = Events(quitTrace, "level_kept_on_quit");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0]["levelNo"], kMax);
  EXPECT_EQ(Shown(saves)["level"], kMax);
}
