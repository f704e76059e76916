// The gyrel program as a player or a script runs it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ShellRun.h"
#include "Support.h"
#include "gyrel/view/game/GyrelProgress.h"
#include "gyrel/view/game/ProgressFormat.h"

using gyrel::test::ContentCopy;
using gyrel::test::Outcome;
using gyrel::test::Shell;
using gyrel::test::TempDir;
namespace fs = std::filesystem;

namespace {

Outcome Gyrel(const std::string& args) { return Shell(std::string(GYREL_EXE) + " " + args); }

std::vector<nlohmann::json> ReadTrace(const std::string& path, const std::string& event) {
  std::ifstream in(path);
  std::vector<nlohmann::json> out;
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line);
    if (j["event"] == event) out.push_back(j);
  }
  return out;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

TEST(CommandLine, HeadlessRunWritesTheTraceAndTheSameSeedGivesTheSameTower) {
  TempDir dir;
  const std::string a = dir.path() + "/a.jsonl", b = dir.path() + "/b.jsonl", c = dir.path() + "/c.jsonl";
  for (const auto& [trace, seed] : {std::pair{a, 1}, std::pair{b, 1}, std::pair{c, 2}}) {
    const Outcome r = Gyrel("--headless --frames 600 --seed " + std::to_string(seed) + " --trace " + trace +
                        " --save-dir " + dir.path() + "/save" + std::to_string(seed));
    ASSERT_EQ(r.code, 0) << r.out;
  }
  const auto towersA = ReadTrace(a, "tower_assembled");
  const auto towersB = ReadTrace(b, "tower_assembled");
  const auto towersC = ReadTrace(c, "tower_assembled");
  ASSERT_EQ(towersA.size(), 1u);
  EXPECT_EQ(towersA[0]["tiers"], towersB[0]["tiers"]);
  EXPECT_NE(towersA[0]["tiers"], towersC[0]["tiers"]);
  EXPECT_EQ(ReadTrace(a, "quit")[0]["frames"], 600);
  EXPECT_TRUE(std::ifstream(dir.path() + "/save1/gyrelProgress.fern").good());
}

TEST(CommandLine, BrokenContentIsRefusedWithOneLineAndExitCodeTwo) {
  struct Case {
    const char* file;
    std::function<void(nlohmann::json&)> edit;
    const char* expected;  // part of the one line
  };
  const Case cases[] = {
      {"levels.json", [](auto& j) { j["levels"] = nlohmann::json::array(); },
       "levels.json: /levels: the level list needs at least one level"},
      {"levels.json", [](auto& j) { j["levels"][2]["GyrelPath"][1] = "Medium"; },
       "levels.json: /levels/2/GyrelPath/1: unknown tier kind"},
      {"tiers.json", [](auto& j) { j["StartGroup"] = nlohmann::json::array(); },
       "tiers.json: /StartGroup: the start group needs at least one tier"},
      {"tiers.json", [](auto& j) { j["spacing"] = 0; }, "tiers.json: /spacing: the tiers need a positive spacing"},
      {"scene.json", [](auto& j) { j["objects"][1]["components"][0]["_gyrelMargin"] = 3; },
       "scene.json: /objects/1/components/0/_gyrelMargin: the tower stacks its tiers 3 apart but "
       "tiers.json /spacing builds them for 5"},
      {"scene.json", [](auto& j) { j["objects"][1]["components"][0]["_ball"] = "Nowhere"; },
       "scene.json: /objects/1/components/0/_ball: no object at \"Nowhere\""},
      {"scene.json", [](auto& j) { j["objects"][3]["tag"] = "Finish"; },
       "scene.json: /objects/3/tag: unknown tag \"Finish\""},
  };
  for (const Case& c : cases) {
    ContentCopy content;
    content.Edit(c.file, c.edit);
    TempDir saves;
    const Outcome r = Gyrel("--headless --frames 5 --content-dir " + content.dir() + " --save-dir " + saves.path());
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_NE(r.out.find(c.expected), std::string::npos) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << "one line: " << r.out;
    EXPECT_FALSE(std::ifstream(saves.path() + "/gyrelProgress.fern").good()) << "no half-started game";
  }
  // Not JSON at all.
  ContentCopy content;
  std::ofstream(content.dir() + "/themes.json") << "{ \"themes\": [ oops ] }";
  const Outcome r = Gyrel("--headless --frames 5 --content-dir " + content.dir());
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.out.find("themes.json: /: not valid JSON"), std::string::npos) << r.out;
}

TEST(CommandLine, BadOptionsGetOneLineAndExitTwoAndHelpListsTheOptions) {
  for (const char* args : {"--frames -3", "--frames many", "--no-such-option", "--frame-time 0",
                           "--content-dir /definitely/not/here"}) {
    const Outcome r = Gyrel(std::string("--headless ") + args);
    EXPECT_EQ(r.code, 2) << args << ": " << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << args << ": " << r.out;
  }
  const Outcome help = Gyrel("--help");
  EXPECT_EQ(help.code, 0);
  for (const char* opt : {"--headless", "--frames", "--seed", "--frame-time", "--content-dir",
                          "--save-dir", "--trace", "--show-progress"}) {
    EXPECT_NE(help.out.find(opt), std::string::npos) << opt;
  }
}

// A player well into the game: level 7, a big score, skins unlocked, a theme.
// Developer runs that start on level 1 (and pass it) or run the test mode
// would save a lower level and locked skins over that.
TEST(CommandLine, DeveloperOptionsNeverWriteThePlayersOwnSave) {
  gyrel::GyrelProgress player;
  player.level = 7;
  player.score = 12345;
  player.musicOn = player.soundOn = true;
  player.currentSelectedSkinIndex = 2;
  player.currentThemeIndex = 1;
  player.unlockedSkins = {true, true, true, false, false, false, false, false};
  const std::vector<uint8_t> saved = gyrel::WriteProgress(player);

  TempDir home, tmp;
  const std::string playerSave = home.path() + "/data/gyrel/gyrelProgress.fern";
  fs::create_directories(home.path() + "/data/gyrel");
  WriteBytes(playerSave, saved);
  // The player's folder comes from the environment, as in a real start.
  const std::string env = "HOME=" + home.path() + " XDG_DATA_HOME=" + home.path() + "/data TMPDIR=" + tmp.path() + " ";
  // Seed 1 reaches the first level end near frame 150; the bot takes the next level.
  const std::string run = std::string(GYREL_EXE) + " --headless --autoplay --seed 1 --frames 600 ";
  for (const char* option : {"--start-level 1", "--test-mode"}) {
    SCOPED_TRACE(option);
    const std::string trace = home.path() + "/trace.jsonl";
    const Outcome r = Shell(env + run + option + " --trace " + trace);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(ReadBytes(playerSave) == saved) << "the player's save was written";
    // The run plays on the player's progress (the test mode loads none).
    const auto loaded = ReadTrace(trace, "progress_loaded");
    if (std::string(option) != "--test-mode") {
      ASSERT_EQ(loaded.size(), 1u);
      EXPECT_EQ(loaded[0]["score"], 12345);
    }
    // Said once, and the throwaway folder is gone at the end.
    const size_t said = r.out.find("developer option");
    EXPECT_NE(said, std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("developer option", said + 1), std::string::npos) << r.out;
    EXPECT_TRUE(fs::is_empty(tmp.path())) << r.out;
  }

  // With --save-dir the developer run saves there, as it always has: from
  // level 1 the bot passes a few levels, and that level is saved over the
  // copy of level 7.
  TempDir devSaves;
  WriteBytes(devSaves.path() + "/gyrelProgress.fern", saved);
  const Outcome r = Shell(env + run + "--start-level 1 --save-dir " + devSaves.path());
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out.find("developer option"), std::string::npos) << r.out;
  const gyrel::ProgressReadResult dev = gyrel::ReadProgress(ReadBytes(devSaves.path() + "/gyrelProgress.fern"));
  ASSERT_TRUE(dev.ok) << dev.error;
  EXPECT_GE(dev.progress.level, 2);
  EXPECT_LT(dev.progress.level, 7);
  EXPECT_TRUE(ReadBytes(playerSave) == saved);
}
