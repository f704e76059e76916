// The gyrel program as a player or a script runs it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "Support.h"
#include "app/InputScript.h"
#include "gyrel/view/game/GyrelProgress.h"
#include "gyrel/view/game/ProgressFormat.h"
#include "gyrel/view/game/ProgressStore.h"

using gyrel::test::ContentCopy;
using gyrel::test::TempDir;

namespace {

struct Outcome {
  int code;
  std::string out;  // stdout and stderr together
};

/// Runs gyrel with `args`, or the whole shell command `args` when `wholeCommand`.
Outcome Gyrel(const std::string& args, bool wholeCommand = false) {
  const std::string cmd = (wholeCommand ? args : std::string(GYREL_EXE) + " " + args) + " 2>&1";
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

namespace {

/// Every file in a folder by name, with its bytes; empty when there is no folder.
std::map<std::string, std::string> FolderContents(const std::string& folder) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec)) {
    if (entry.is_directory()) {
      files[entry.path().string() + "/"] = "";
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

/// A save folder holding a player's save, and empty places for the default
/// folders, so that no run of a test can reach the real ones.
struct Places {
  TempDir dir;
  std::string saves = dir.path() + "/saves";
  Places() {
    std::filesystem::create_directories(saves);
    gyrel::GyrelProgress p;
    p.level = 7;
    p.score = 1234;
    const std::vector<std::uint8_t> bytes = gyrel::WriteProgress(p);
    std::ofstream(saves + "/" + gyrel::ProgressStore::kFileName, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  /// The environment for a run: the default folders inside the temporary one.
  std::string Environment() const {
    return "XDG_DATA_HOME=" + dir.path() + "/xdg XDG_CACHE_HOME=" + dir.path() + "/cache HOME=" + dir.path() +
           "/home ";
  }
};

/// `text` with every "{tmp}" replaced by `folder`.
std::string InFolder(std::string text, const std::string& folder) {
  for (size_t at; (at = text.find("{tmp}")) != std::string::npos;) text.replace(at, 5, folder);
  return text;
}

/// Runs gyrel headless with `args` and checks what a refused run must show:
/// exit code 2, one line holding `expected`, and the save folder (and the
/// default folders) as they were.
void ExpectRefused(const Places& places, const std::string& args, const std::string& expected) {
  SCOPED_TRACE(args);
  const auto before = FolderContents(places.dir.path());
  const std::string saveDir = args.find("--save-dir") == std::string::npos ? " --save-dir " + places.saves : "";
  const Outcome r = Gyrel(places.Environment() + std::string(GYREL_EXE) + " --headless --frames 5 " + args + saveDir,
                          /*wholeCommand=*/true);
  EXPECT_EQ(r.code, 2) << r.out;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << "one line: " << r.out;
  EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;
  EXPECT_EQ(FolderContents(places.dir.path()), before) << "the folders were touched";
}

}  // namespace

TEST(CommandLine, BadOptionsGetOneLineNamingOptionAndValueAndExitTwoAndHelpListsTheOptions) {
  Places places;
  const std::string tmp = places.dir.path();
  std::ofstream(tmp + "/script.txt") << "60 press 270 480\n";
  struct Case {
    const char* args;
    const char* expected;  // part of the one line
  };
  const Case cases[] = {
      {"--frames -3", "--frames: \"-3\" is not a whole number of frames from 1 to 2000000000"},
      {"--frames many", "--frames: \"many\" is not a whole number of frames"},
      {"--frames 99999999999", "--frames: \"99999999999\" is not a whole number of frames"},
      {"--frames ''", "--frames: \"\" is not a whole number of frames"},
      {"--no-such-option", "--no-such-option"},
      {"--frame-time 0", "--frame-time: \"0\" is not a number of seconds from 0.0001 to 1"},
      {"--frame-time nan", "--frame-time: \"nan\" is not a number of seconds"},
      {"--frame-time inf", "--frame-time: \"inf\" is not a number of seconds"},
      {"--frame-time -0.5", "--frame-time: \"-0.5\" is not a number of seconds"},
      {"--frame-time 1e30", "--frame-time: \"1e30\" is not a number of seconds"},
      {"--seed ''", "--seed: \"\" is not a whole number from 0 to 4294967295"},
      {"--seed abc", "--seed: \"abc\" is not a whole number"},
      {"--seed -1", "--seed: \"-1\" is not a whole number"},
      {"--seed 4294967296", "--seed: \"4294967296\" is not a whole number"},
      {"--start-level 0", "--start-level: \"0\" is not a level number from 1 to 1000000"},
      {"--start-level -4", "--start-level: \"-4\" is not a level number"},
      {"--start-level 1000001", "--start-level: \"1000001\" is not a level number"},
      {"--trace ''", "--trace: \"\" is not a file name"},
      {"--trace /proc/version", "--trace: \"/proc/version\" is a kernel file, not one the game may write"},
      {"--trace {tmp}", "--trace: \"{tmp}\" is a folder, not a file"},
      {"--trace {tmp}/no/such/t.jsonl", "--trace: \"{tmp}/no/such/t.jsonl\" is in a folder that does not exist"},
      {"--audio-out ''", "--audio-out: \"\" is not a file name"},
      {"--audio-out /proc/version", "--audio-out: \"/proc/version\" is a kernel file"},
      {"--screenshot 5", "--screenshot: \"5\" is not FRAME:PATH"},
      {"--screenshot :a.png", "--screenshot: \":a.png\" is not FRAME:PATH"},
      {"--screenshot 0:a.png", "--screenshot: \"0\" is not a frame number from 1 to 2000000000"},
      {"--screenshot 99999999999:a.png", "--screenshot: \"99999999999\" is not a frame number"},
      {"--screenshot 5:{tmp}/no/such/a.png", "--screenshot: \"{tmp}/no/such/a.png\" is in a folder that does not exist"},
      {"--content-dir /definitely/not/here", "--content-dir: \"/definitely/not/here\" does not exist"},
      {"--content-dir ''", "--content-dir: \"\" is not a folder name"},
      {"--content-dir {tmp}/script.txt", "--content-dir: \"{tmp}/script.txt\" is not a folder"},
      {"--input ''", "--input: \"\" is not a file name"},
      {"--input {tmp}/missing.txt", "--input: \"{tmp}/missing.txt\" does not exist"},
      {"--input {tmp}", "--input: \"{tmp}\" is a folder, not a file"},
      {"--input /dev/null", "--input: \"/dev/null\" is not a regular file"},
      {"--save-dir ''", "--save-dir: \"\" is not a folder name"},
      {"--autoplay --input {tmp}/script.txt", "--autoplay and --input both drive the pointer"},
  };
  for (const Case& c : cases) ExpectRefused(places, InFolder(c.args, tmp), InFolder(c.expected, tmp));

  // The limits themselves are good values.
  const Outcome edge = Gyrel("--headless --frames 2 --seed 4294967295 --frame-time 1 --start-level 1000000 "
                             "--save-dir " + tmp + "/edge --trace " + tmp + "/t.jsonl");
  EXPECT_EQ(edge.code, 0) << edge.out;

  const Outcome help = Gyrel("--help");
  EXPECT_EQ(help.code, 0);
  for (const char* opt : {"--headless", "--frames", "--seed", "--frame-time", "--content-dir",
                          "--save-dir", "--trace", "--show-progress"}) {
    EXPECT_NE(help.out.find(opt), std::string::npos) << opt;
  }
}

TEST(CommandLine, ABadInputScriptIsRefusedWithItsLineBeforeTheRunStarts) {
  Places places;
  const std::string script = places.dir.path() + "/script.txt";
  struct Case {
    const char* name;
    std::string text;
    std::string expected;  // after "FILE:"
  };
  const Case cases[] = {
      {"an unknown event", "# a tap\n60 tap 270 480\n", "2: unknown event \"tap\" (press, move, release or key)"},
      {"a missing y", "60 press 270\n", "1: expected the pointer's x and y in pixels"},
      {"an x beyond a float", "60 press 1e400 480\n", "1: x \"1e400\" is beyond the pointer's range"},
      {"a drag whose turn would overflow", "60 press 3e38 480\n61 move -3e38 480\n",
       "1: x \"3e38\" is beyond the pointer's range (from -100000 to 100000 pixels)"},
      {"a y of minus infinity", "60 press 270 480\n61 move 300 -inf\n", "2: y \"-inf\" is not a finite number of pixels"},
      {"an x that is no number", "60 press nan 480\n", "1: x \"nan\" is not a finite number of pixels"},
      {"hexadecimal", "60 press 0x10 480\n", "1: x \"0x10\" is not a number of pixels"},
      {"a frame past any run", "99999999999 press 270 480\n",
       "1: frame \"99999999999\" is past the last frame a run may have (2000000000)"},
      {"a frame beyond a long", "99999999999999999999999 press 270 480\n", "1: frame \"99999999999999999999999\" is past"},
      {"frame zero", "0 press 270 480\n", "1: frames count from 1"},
      {"an overlong line", "60 press 270 480\n61 move 280 480 #" + std::string(2000, 'x') + "\n",
       "2: longer than 1024 characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(script, std::ios::trunc) << c.text;
    ExpectRefused(places, "--input " + script, "gyrel: bad input script: " + script + ":" + c.expected);
  }
  // A script too large to be one is refused unread.
  {
    std::ofstream big(script, std::ios::trunc);
    const std::string line = "60 move 270 480\n";
    for (size_t size = 0; size <= gyrel::app::InputScript::kMaxBytes; size += line.size()) big << line;
  }
  ExpectRefused(places, "--input " + script, "gyrel: bad input script: " + script + ": larger than 4194304 bytes");

  // Signs and decimals a person writes are taken.
  std::ofstream(script, std::ios::trunc) << "60 press +270 480.5\n61 move -3 1e2\n62 release .5 100000\n";
  const Outcome good = Gyrel("--headless --frames 70 --input " + script + " --save-dir " + places.saves);
  EXPECT_EQ(good.code, 0) << good.out;
}

TEST(CommandLine, BadSettingsAreRefusedNamingTheFileAndThePlace) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {R"({"privacyUrl": "http://gyrel.example/privacy"})",
       "settings.json: /privacyUrl: the privacy page needs an https:// address"},
      {R"({"privacyUrl": 5})", "settings.json: /privacyUrl: expected a string"},
      {R"({"privacyUrl": "https://gyrel.example/privacy", "adId": 3})", "settings.json: /adId"},
      {R"({"privacyUrl": )", "settings.json: /: not valid JSON"},
  };
  for (const Case& c : cases) {
    ContentCopy content;
    std::ofstream(content.dir() + "/settings.json", std::ios::trunc) << c.text;
    Places places;
    ExpectRefused(places, "--content-dir " + content.dir(), c.expected);
  }
}
