// The gyrel program as a player or a script runs it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "Support.h"

using gyrel::test::ContentCopy;
using gyrel::test::TempDir;

namespace {

struct Outcome {
  int code;
  std::string out;  // stdout and stderr together
};

Outcome Gyrel(const std::string& args) {
  const std::string cmd = std::string(GYREL_EXE) + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf{};
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  const int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::vector<nlohmann::json> ReadTrace(const std::string& path, const std::string& event) {
  std::ifstream in(path);
  std::vector<nlohmann::json> out;
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line);
    if (j["event"] == event) out.push_back(j);
  }
  return out;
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
