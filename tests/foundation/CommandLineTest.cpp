// The gyrel program as a player or a script runs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "ShellRun.h"
#include "Support.h"
#include "app/InputScript.h"
#include "gyrel/view/game/GyrelProgress.h"
#include "gyrel/view/game/ProgressFormat.h"
#include "gyrel/view/game/ProgressStore.h"

using gyrel::test::ContentCopy;
using gyrel::test::Outcome;
using gyrel::test::Shell;
using gyrel::test::TempDir;
namespace fs = std::filesystem;

namespace {

// Runs the built gyrel executable through a shell and judges it from outside, by its exit code,
// the text it prints and the files it leaves. A refused game run has one shape, exit code 2 and a
// single line of output; for options, scripts and settings ExpectRefused checks this and also
// compares a Places folder before and after. Runs that should succeed write a trace of JSON lines,
// which the tests read back and compare. The arguments pass through the shell, so quotes and
// spaces in them count, and temporary folders keep the saves, scripts and content copies of one
// test away from those of another.
Outcome Gyrel(const std::string& args) { return Shell(std::string(GYREL_EXE) + " " + args); }

// Returns the trace lines whose "event" equals `event`, in file order. A file that cannot be
// opened gives an empty list, so a caller that indexes the result relies on the run having written
// the event. A line without the key yields null there and is passed over, while a line that is not
// JSON throws and fails the test.
std::vector<nlohmann::json> ReadTrace(const std::string& path, const std::string& event) {
  std::ifstream in(path);
  std::vector<nlohmann::json> out;
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line);
    if (j["event"] == event) out.push_back(j);
  }
  return out;
}

// Stream-buffer iterators take the raw characters, so whitespace and zero bytes survive. A missing
// file reads as no bytes, which cannot equal a real save, so a deleted save fails a comparison
// just as a changed one does.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary that closes at the end of the statement, so the bytes are in the file
// before the caller starts a run that reads it. An existing file is replaced whole.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

TEST(CommandLine, HeadlessRunWritesTheTraceAndTheSameSeedGivesTheSameTower) {
  TempDir dir;
  const std::string a = dir.path() + "/a.jsonl", b = dir.path() + "/b.jsonl", c = dir.path() + "/c.jsonl";
  // Runs a and b share seed 1 and so also the folder save1: b starts from whatever a left there,
  // and its tower must match all the same. Run c has seed 2 and its own folder save2.
  for (const auto& [trace, seed] : {std::pair{a, 1}, std::pair{b, 1}, std::pair{c, 2}}) {
    const Outcome r = Gyrel("--headless --frames 600 --seed " + std::to_string(seed) + " --trace " + trace +
                        " --save-dir " + dir.path() + "/save" + std::to_string(seed));
    ASSERT_EQ(r.code, 0) << r.out;
  }
  const auto towersA = ReadTrace(a, "tower_assembled");
  const auto towersB = ReadTrace(b, "tower_assembled");
  const auto towersC = ReadTrace(c, "tower_assembled");
  // An assertion and not an expectation, because the lines below index the first element.
  ASSERT_EQ(towersA.size(), 1u);
  EXPECT_EQ(towersA[0]["tiers"], towersB[0]["tiers"]);
  EXPECT_NE(towersA[0]["tiers"], towersC[0]["tiers"]);
  // The quit event reports the number of frames run, which shows that the run went the full length
  // asked for and did not stop early.
  EXPECT_EQ(ReadTrace(a, "quit")[0]["frames"], 600);
  EXPECT_TRUE(std::ifstream(dir.path() + "/save1/gyrelProgress.fern").good());

  // --trace-events keeps only the events named, each as the whole trace has it.
  const std::string only = dir.path() + "/only.jsonl";
  // Seed and frame count are those of run a, so its events can be compared with that trace. The
  // save folder is a new one.
  const Outcome r = Gyrel("--headless --frames 600 --seed 1 --trace " + only +
                          " --trace-events tower_assembled,quit --save-dir " + dir.path() + "/save-only");
  ASSERT_EQ(r.code, 0) << r.out;
  std::ifstream in(only);
  std::vector<std::string> events;
  for (std::string line; std::getline(in, line);) events.push_back(nlohmann::json::parse(line)["event"]);
  // Compares the whole list of names, so an extra event, a missing one or a changed order fails.
  EXPECT_EQ(events, (std::vector<std::string>{"tower_assembled", "quit"}));
  EXPECT_EQ(ReadTrace(only, "tower_assembled")[0], towersA[0]);
  EXPECT_EQ(ReadTrace(only, "quit")[0], ReadTrace(a, "quit")[0]);
}

TEST(CommandLine, BrokenContentIsRefusedWithOneLineAndExitCodeTwo) {
  // One way to break a copy of the content: the file, the edit made to its parsed JSON, and the
  // text the refusal must contain.
  struct Case {
    const char* file;
    std::function<void(nlohmann::json&)> edit;
    const char* expected;  // part of the one line
  };
  // The place in each message is the path of the edited value, with indexes from 0: changing entry
  // 1 of the path of level entry 2 gives /levels/2/GyrelPath/1. The _gyrelMargin case breaks an
  // agreement between two files: 3 is refused in scene.json because tiers.json still has a spacing
  // of 5.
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
    // A new copy for each case, so that one edit is the only fault in the folder. With two faults
    // the message could be about the other one.
    ContentCopy content;
    content.Edit(c.file, c.edit);
    TempDir saves;
    const Outcome r = Gyrel("--headless --frames 5 --content-dir " + content.dir() + " --save-dir " + saves.path());
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_NE(r.out.find(c.expected), std::string::npos) << r.out;
    // Counts line ends, so the one line must also be finished with a newline.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << "one line: " << r.out;
    // The save folder starts empty, so a save file here would mean that the run got as far as
    // storing progress before it was refused.
    EXPECT_FALSE(std::ifstream(saves.path() + "/gyrelProgress.fern").good()) << "no half-started game";
  }
  // Not JSON at all.
  ContentCopy content;
  // Opening the file for writing empties it first, so this text replaces the themes entirely. The
  // text cannot be parsed, so there is no inner place to name and the message gives the root, "/".
  std::ofstream(content.dir() + "/themes.json") << "{ \"themes\": [ oops ] }";
  const Outcome r = Gyrel("--headless --frames 5 --content-dir " + content.dir());
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.out.find("themes.json: /: not valid JSON"), std::string::npos) << r.out;
}

namespace {

/// Every file in a folder by name, with its bytes; empty when there is no folder.
std::map<std::string, std::string> FolderContents(const std::string& folder) {
  // Folders are entered with a trailing slash and no bytes, so a newly made empty folder shows up
  // as a difference too. The map is ordered by path, which lets two snapshots be compared
  // directly, whatever order the iterator visits the entries in.
  std::map<std::string, std::string> files;
  // With an error code the iterator does not throw on a folder that cannot be opened; it is then
  // at its end at once, and the map stays empty.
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
  // Must stay ahead of `saves`, whose initialiser calls dir.path(): members are built in the order
  // they are declared.
  TempDir dir;
  std::string saves = dir.path() + "/saves";
  Places() {
    std::filesystem::create_directories(saves);
    gyrel::GyrelProgress p;
    p.level = 7;
    p.score = 1234;
    // The save goes under the file name that the game's own store uses, so a run given this folder
    // with --save-dir finds it as its save.
    WriteBytes(saves + "/" + gyrel::ProgressStore::kFileName, gyrel::WriteProgress(p));
  }
  /// The environment for a run: the default folders inside the temporary one.
  std::string Environment() const {
    return "XDG_DATA_HOME=" + dir.path() + "/xdg XDG_CACHE_HOME=" + dir.path() + "/cache HOME=" + dir.path() +
           "/home ";
  }
};

/// `text` with every "{tmp}" replaced by `folder`.
std::string InFolder(std::string text, const std::string& folder) {
  // Searches from the start again after each replacement, so `folder` must not contain the marker
  // itself or the loop would not end. The 5 is the length of "{tmp}".
  for (size_t at; (at = text.find("{tmp}")) != std::string::npos;) text.replace(at, 5, folder);
  return text;
}

/// Runs gyrel headless with `args` and checks what a refused run must show:
/// exit code 2, one line holding `expected`, and the save folder (and the
/// default folders) as they were.
void ExpectRefused(const Places& places, const std::string& args, const std::string& expected) {
  // Adds the arguments to any failure below, which tells the cases of a table apart.
  SCOPED_TRACE(args);
  // Taken after the caller has put its scripts and settings in place, so those files are part of
  // the snapshot and must come through unchanged as well.
  const auto before = FolderContents(places.dir.path());
  // The prepared save folder is added unless the arguments name one themselves. The case
  // --save-dir '' depends on this, since a second --save-dir would be added to the one under test.
  const std::string saveDir = args.find("--save-dir") == std::string::npos ? " --save-dir " + places.saves : "";
  const Outcome r = Shell(places.Environment() + std::string(GYREL_EXE) + " --headless --frames 5 " + args + saveDir);
  EXPECT_EQ(r.code, 2) << r.out;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << "one line: " << r.out;
  EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;
  // Compares names and bytes over the whole temporary folder. This catches a changed save, an
  // emptied script, a new output file and anything created under the default folders, which
  // Environment() places in here too.
  EXPECT_EQ(FolderContents(places.dir.path()), before) << "the folders were touched";
}

}  // namespace

TEST(CommandLine, BadOptionsGetOneLineNamingOptionAndValueAndExitTwoAndHelpListsTheOptions) {
  Places places;
  const std::string tmp = places.dir.path();
  // The script must exist and be well formed, so that the cases pairing it with the bot fail for
  // that clash and not for a missing or bad file.
  std::ofstream(tmp + "/script.txt") << "60 press 270 480\n";
  struct Case {
    std::string args;
    std::string expected;  // part of the one line
  };
  // Numbers are tried just outside their range: 4294967296 is one more than the largest seed, and
  // 99999999999 does not fit in 32 bits. Two single quotes make the shell pass an empty argument.
  // Event names are matched by case: "Quit" is refused although "quit" is an event. In the escape
  // case printf produces the real control bytes, which must come back as the visible text \x1b and
  // \x07. Of 300 nines, 80 are shown and then an ellipsis.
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
      {"--trace-events next_level", "--trace-events requires --trace"},
      {"--trace {tmp}/t.jsonl --trace-events next_level,Quit", "--trace-events: \"Quit\" is not an event name"},
      {"--trace {tmp}/t.jsonl --trace-events ''", "--trace-events: \"\" is not an event name"},
      {"--audio-out ''", "--audio-out: \"\" is not a file name"},
      {"--audio-out /proc/version", "--audio-out: \"/proc/version\" is a kernel file"},
      {"--screenshot 5", "--screenshot: \"5\" is not FRAME:PATH"},
      {"--screenshot :a.png", "--screenshot: \":a.png\" is not FRAME:PATH"},
      {"--screenshot 0:a.png", "--screenshot: \"0\" is not a frame number from 1 to 2000000000"},
      {"--screenshot 99999999999:a.png", "--screenshot: \"99999999999\" is not a frame number"},
      {"--screenshot 5:{tmp}/no/such/a.png",
       "--screenshot: \"{tmp}/no/such/a.png\" is in a folder that does not exist"},
      {"--content-dir /definitely/not/here", "--content-dir: \"/definitely/not/here\" does not exist"},
      {"--content-dir ''", "--content-dir: \"\" is not a folder name"},
      {"--content-dir {tmp}/script.txt", "--content-dir: \"{tmp}/script.txt\" is not a folder"},
      {"--input ''", "--input: \"\" is not a file name"},
      {"--input {tmp}/missing.txt", "--input: \"{tmp}/missing.txt\" does not exist"},
      {"--input {tmp}", "gyrel: bad input script: \"{tmp}\" is a folder, not a regular file"},
      {"--input /dev/null", "gyrel: bad input script: \"/dev/null\" is a character device, not a regular file"},
      {"--save-dir ''", "--save-dir: \"\" is not a folder name"},
      {"--autoplay --input {tmp}/script.txt", "--autoplay and --input both drive the pointer"},
      {"--autoplay-skill 0", "--autoplay-skill: \"0\" is not a skill above 0 and at most 1"},
      {"--autoplay-skill 1.01", "--autoplay-skill: \"1.01\" is not a skill above 0 and at most 1"},
      {"--autoplay-skill -0.5", "--autoplay-skill: \"-0.5\" is not a skill"},
      {"--autoplay-skill nan", "--autoplay-skill: \"nan\" is not a skill"},
      {"--autoplay-skill good", "--autoplay-skill: \"good\" is not a skill"},
      {"--autoplay-skill ''", "--autoplay-skill: \"\" is not a skill"},
      {"--autoplay-skill 0.5 --input {tmp}/script.txt",
       "--autoplay-skill (the bot's) and --input both drive the pointer"},
      // A value is shown escaped and cut short: it cannot end the line or drive the terminal.
      {"--seed \"$(printf '4\\033]0;owned\\007')\"", "--seed: \"4\\x1b]0;owned\\x07\" is not a whole number"},
      {"--frames " + std::string(300, '9'), "--frames: \"" + std::string(80, '9') + "…\" is not"},
  };
  // The folder is put into the expected text as well as the arguments, since messages quote the
  // path as it was given. All cases can share one Places because a refused run leaves it
  // unchanged.
  for (const Case& c : cases) ExpectRefused(places, InFolder(c.args, tmp), InFolder(c.expected, tmp));

  // The limits themselves are good values.
  const Outcome edge = Gyrel("--headless --frames 2 --seed 4294967295 --frame-time 1 --start-level 1000000 "
                             "--autoplay-skill 0.0001 "
                             "--save-dir " + tmp + "/edge --trace " + tmp + "/t.jsonl");
  // The seed 4294967295 and the level 1000000 are accepted here, while one more of either is
  // refused above. The skill 0.0001 shows that any such small value above 0 will do, and that the
  // option works without --autoplay.
  EXPECT_EQ(edge.code, 0) << edge.out;

  // Asking for help is a success, so it exits with 0, unlike a refused option.
  const Outcome help = Gyrel("--help");
  EXPECT_EQ(help.code, 0);
  for (const char* opt : {"--headless", "--frames", "--seed", "--frame-time", "--content-dir",
                          "--save-dir", "--trace", "--show-progress", "--autoplay-skill"}) {
    EXPECT_NE(help.out.find(opt), std::string::npos) << opt;
  }
}

// An output named after a file the game reads or keeps would empty it before
// the run: the player's save, the input script, a settings or content file.
// Two outputs on one file would garble both. Each is refused before anything
// is written, and the files stay as they were.
TEST(CommandLine, AnOutputOnAFileTheGameReadsOrKeepsOrOnAnotherOutputIsRefused) {
  // None of the cases below gives a --save-dir, so ExpectRefused adds this folder, and
  // gyrelProgress.fern in it is the save file the messages speak of.
  Places places;
  const std::string tmp = places.dir.path();
  std::ofstream(tmp + "/script.txt") << "60 press 270 480\n";
  std::ofstream(tmp + "/settings.json") << "{}";
  // A private copy of the content, so the content case has a real file to aim an output at without
  // risk to the source folder.
  std::filesystem::copy(std::string(GYREL_SOURCE_DIR) + "/data", tmp + "/data", std::filesystem::copy_options::recursive);
  // A second name for the save. A comparison of path texts would miss it, as it would miss the
  // spelling saves/../saves in the cases below.
  std::filesystem::create_symlink(places.saves + "/" + gyrel::ProgressStore::kFileName, tmp + "/link-to-save");
  struct Case {
    std::string args;
    std::string expected;  // part of the one line
  };
  // For a screenshot the path after the frame number is what counts, so 3:{tmp}/out clashes with
  // another output on {tmp}/out. That file does not exist when the run starts: two outputs must be
  // seen as one file even before either has been created. In these two cases the message names the
  // option whose file is already taken.
  const Case cases[] = {
      {"--trace {tmp}/saves/gyrelProgress.fern", "--trace: \"{tmp}/saves/gyrelProgress.fern\" is the save file"},
      {"--screenshot 3:{tmp}/saves/gyrelProgress.fern", "--screenshot: \"{tmp}/saves/gyrelProgress.fern\" is the save file"},
      {"--start-level 3 --audio-out {tmp}/saves/../saves/gyrelProgress.fern", "--audio-out: \"{tmp}/saves/../saves/gyrelProgress.fern\" is the save file"},
      {"--trace {tmp}/link-to-save", "--trace: \"{tmp}/link-to-save\" is the save file"},
      {"--input {tmp}/script.txt --record-input {tmp}/script.txt", "--record-input: \"{tmp}/script.txt\" is the input script"},
      {"--input {tmp}/script.txt --trace {tmp}/script.txt", "--trace: \"{tmp}/script.txt\" is the input script"},
      {"--settings {tmp}/settings.json --trace {tmp}/settings.json", "--trace: \"{tmp}/settings.json\" is a settings file"},
      {"--content-dir {tmp}/data --trace {tmp}/data/levels.json", "--trace: \"{tmp}/data/levels.json\" is a content file"},
      {"--trace {tmp}/out --audio-out {tmp}/out", "--audio-out: \"{tmp}/out\" is also --trace's file"},
      {"--record-input {tmp}/out --screenshot 3:{tmp}/out", "--screenshot: \"{tmp}/out\" is also --record-input's file"},
  };
  for (const Case& c : cases) ExpectRefused(places, InFolder(c.args, tmp), InFolder(c.expected, tmp));

  // A device takes any number of outputs.
  const Outcome apart =
      Gyrel("--headless --frames 3 --trace /dev/null --audio-out /dev/null --save-dir " + tmp + "/apart");
  // Two outputs on one ordinary file are refused above, but on /dev/null they are accepted and the
  // run ends normally.
  EXPECT_EQ(apart.code, 0) << apart.out;
}

TEST(CommandLine, ABadInputScriptIsRefusedWithItsLineBeforeTheRunStarts) {
  Places places;
  const std::string script = places.dir.path() + "/script.txt";
  // A script's text and what the refusal says after the file name. The expected text begins with
  // the line number.
  struct Case {
    const char* name;
    std::string text;
    std::string expected;  // after "FILE:"
  };
  const Case cases[] = {
      {"an unknown event", "# a tap\n60 tap 270 480\n",
       "2: unknown event \"tap\" (press, move, release, key, keydown or keyup)"},
      {"an event that would clear the terminal", "60 \x1b[2Jtap 270 480\n", "1: unknown event \"\\x1b[2Jtap\""},
      {"a missing y", "60 press 270\n", "1: expected the pointer's x and y in pixels"},
      {"an x beyond a float", "60 press 1e400 480\n", "1: x \"1e400\" is beyond the pointer's range"},
      {"a drag whose turn would overflow", "60 press 3e38 480\n61 move -3e38 480\n",
       "1: x \"3e38\" is beyond the pointer's range (from -100000 to 100000 pixels)"},
      {"a y of minus infinity", "60 press 270 480\n61 move 300 -inf\n",
       "2: y \"-inf\" is not a finite number of pixels"},
      {"an x that is no number", "60 press nan 480\n", "1: x \"nan\" is not a finite number of pixels"},
      {"hexadecimal", "60 press 0x10 480\n", "1: x \"0x10\" is not a number of pixels"},
      {"a frame past any run", "99999999999 press 270 480\n",
       "1: frame \"99999999999\" is past the last frame a run may have (2000000000)"},
      {"a frame beyond a long", "99999999999999999999999 press 270 480\n",
       "1: frame \"99999999999999999999999\" is past"},
      {"frame zero", "0 press 270 480\n", "1: frames count from 1"},
      {"an overlong line", "60 press 270 480\n61 move 280 480 #" + std::string(2000, 'x') + "\n",
       "2: longer than 1024 characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before gyrel opens it, and nothing of the previous case remains.
    std::ofstream(script, std::ios::trunc) << c.text;
    ExpectRefused(places, "--input " + script, "gyrel: bad input script: " + script + ":" + c.expected);
  }
  // A script too large to be one is refused unread.
  {
    // The braces around this stream matter: it is flushed and closed at their end, before the run
    // looks at the size of the file.
    std::ofstream big(script, std::ios::trunc);
    const std::string line = "60 move 270 480\n";
    // The test is `<=`, so the file ends up larger than the limit and not equal to it. The line is
    // 16 bytes long: 262144 of them make exactly 4194304 bytes, and the loop writes one more, for
    // 4194320.
    for (size_t size = 0; size <= gyrel::app::InputScript::kMaxBytes; size += line.size()) big << line;
  }
  // No line number follows the file name here, because the fault lies in the size of the file and
  // not in a line.
  ExpectRefused(places, "--input " + script, "gyrel: bad input script: " + script + ": larger than 4194304 bytes");

  // Signs and decimals a person writes are taken.
  std::ofstream(script, std::ios::trunc) << "60 press +270 480.5\n61 move -3 1e2\n62 release .5 100000\n";
  // The last event is on frame 62, so 70 frames play the whole script. Its y of 100000 is the end
  // of the pointer's range and must be accepted.
  const Outcome good = Gyrel("--headless --frames 70 --input " + script + " --save-dir " + places.saves);
  EXPECT_EQ(good.code, 0) << good.out;
}

// A settings file's fault is told as one, naming that file: the content
// folder's own and one given with --settings alike.
TEST(CommandLine, BadSettingsAreRefusedNamingTheFileAndThePlace) {
  struct Case {
    const char* text;
    const char* expected;  // after "<file>: "
  };
  // These are raw strings, so the \n in one address reaches the JSON parser as an escape and
  // becomes a real line break in the value. The timeouts -1 and 1e9 are readable numbers outside
  // the allowed range, while 1e400 is too large for a double and gets a message of its own.
  const Case cases[] = {
      {R"({"privacyUrl": "http://gyrel.example/privacy"})", "/privacyUrl: the privacy page needs an https:// address"},
      {R"({"privacyUrl": "https://"})", "/privacyUrl: the privacy page's address needs a host after https://"},
      {R"({"privacyUrl": "https:///privacy_policy.htm"})", "/privacyUrl: the privacy page's address needs a host"},
      {R"({"privacyUrl": "https://gyrel.example/privacy\nx"})", "/privacyUrl: the privacy page's address needs a host"},
      {R"({"remoteConfig": {"url": "http://"}})", "/remoteConfig/url: expected an http:// or https:// address with a host"},
      {R"({"analytics": {"url": "https://?batch"}})", "/analytics/url: expected an http:// or https:// address with a host"},
      {R"({"privacyUrl": 5})", "/privacyUrl: expected a string"},
      {R"({"privacyUrl": "https://gyrel.example/privacy", "adId": 3})", "/adId: unknown key"},
      {R"({"privacyUrl": )", "/: not valid JSON"},
      {R"({"remoteConfig": {"timeoutSeconds": -1}})", "/remoteConfig/timeoutSeconds: expected a number of seconds above 0"},
      {R"({"remoteConfig": {"timeoutSeconds": 1e9}})", "/remoteConfig/timeoutSeconds: expected a number of seconds above 0"},
      {R"({"remoteConfig": {"timeoutSeconds": 1e400}})", "/remoteConfig/timeoutSeconds: number out of range \"1e400\""},
      {R"({"remoteConfig": {"timeoutSeconds": "5"}})", "/remoteConfig/timeoutSeconds: expected a number, found a string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    {
      ContentCopy content;
      // Replaces the settings in the copied content folder, which the run picks up without a
      // --settings option.
      std::ofstream(content.dir() + "/settings.json", std::ios::trunc) << c.text;
      Places places;
      ExpectRefused(places, "--content-dir " + content.dir(),
                    "gyrel: bad settings: " + content.dir() + "/settings.json: " + c.expected);
    }
    Places places;
    // The same text once more, now as a separate file named on the command line and with no
    // --content-dir. It is written before ExpectRefused takes its snapshot, so it counts as part
    // of the untouched state.
    const std::string file = places.dir.path() + "/deploy.json";
    std::ofstream(file) << c.text;
    ExpectRefused(places, "--settings " + file, "gyrel: bad settings: " + file + ": " + c.expected);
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
  // Kept as bytes, so the checks below notice any rewrite that changes the file, even one that
  // would read back as valid progress.
  const std::vector<uint8_t> saved = gyrel::WriteProgress(player);

  // Two separate folders: `home` holds the save and the trace, while `tmp` becomes TMPDIR and must
  // be empty again after each run.
  TempDir home, tmp;
  const std::string playerSave = home.path() + "/data/gyrel/gyrelProgress.fern";
  fs::create_directories(home.path() + "/data/gyrel");
  WriteBytes(playerSave, saved);
  // The player's folder comes from the environment, as in a real start.
  const std::string env = "HOME=" + home.path() + " XDG_DATA_HOME=" + home.path() + "/data TMPDIR=" + tmp.path() + " ";
  // Seed 1 reaches the first level end near frame 720; the bot takes the next level.
  const std::string run = std::string(GYREL_EXE) + " --headless --autoplay --seed 1 --frames 1500 ";
  // Neither option comes with a --save-dir here, so the run has to find another place for its
  // saves than the player's folder.
  for (const char* option : {"--start-level 1", "--test-mode"}) {
    SCOPED_TRACE(option);
    const std::string trace = home.path() + "/trace.jsonl";
    const Outcome r = Shell(env + run + option + " --trace " + trace);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(ReadBytes(playerSave) == saved) << "the player's save was written";
    // The run plays on the player's progress (the test mode loads none).
    const auto loaded = ReadTrace(trace, "progress_loaded");
    if (std::string(option) != "--test-mode") {
      // Checked before the element is used. The score of 12345 shows that the player's save was
      // read, although it must not be written.
      ASSERT_EQ(loaded.size(), 1u);
      EXPECT_EQ(loaded[0]["score"], 12345);
    }
    // Said once, and the throwaway folder is gone at the end.
    const size_t said = r.out.find("developer option");
    EXPECT_NE(said, std::string::npos) << r.out;
    // Searches again from just past the first find, so a second notice in the output fails.
    EXPECT_EQ(r.out.find("developer option", said + 1), std::string::npos) << r.out;
    EXPECT_TRUE(fs::is_empty(tmp.path())) << r.out;
  }

  // With --save-dir the developer run saves there, as it always has: from
  // level 1 the bot passes a few levels, and that level is saved over the
  // copy of level 7.
  TempDir devSaves;
  // A known starting point at level 7, so that a lower level afterwards proves that the run wrote
  // this file.
  WriteBytes(devSaves.path() + "/gyrelProgress.fern", saved);
  const Outcome r = Shell(env + run + "--start-level 1 --save-dir " + devSaves.path());
  ASSERT_EQ(r.code, 0) << r.out;
  // The saves go where the command line says, so the notice about a developer option is not
  // printed.
  EXPECT_EQ(r.out.find("developer option"), std::string::npos) << r.out;
  const gyrel::ProgressReadResult dev = gyrel::ReadProgress(ReadBytes(devSaves.path() + "/gyrelProgress.fern"));
  // Progress is only worth looking at when the file could be read, so the test stops here
  // otherwise and shows the reader's error.
  ASSERT_TRUE(dev.ok) << dev.error;
  EXPECT_GE(dev.progress.level, 2);
  // Together the two bounds place the run: at least 2 means the bot passed level 1, and below 7
  // means the earlier copy was overwritten.
  EXPECT_LT(dev.progress.level, 7);
  EXPECT_TRUE(ReadBytes(playerSave) == saved);
}

TEST(CommandLine, ValidateContentPrintsEveryFaultThenASummaryAndExitsTwoOnAnyFault) {
  // The game's own content, found as the game finds it.
  const Outcome sound = Gyrel("--validate-content");
  EXPECT_EQ(sound.code, 0) << sound.out;
  // Sound content prints the summary and nothing else.
  EXPECT_EQ(std::count(sound.out.begin(), sound.out.end(), '\n'), 1) << sound.out;
  EXPECT_NE(sound.out.find("/data\" is sound"), std::string::npos) << sound.out;

  ContentCopy content;
  // The two edits are in different files, so the check has to carry on past the first faulty file
  // to report both.
  content.Edit("scene.json", [](nlohmann::json& j) { j["objects"][0]["tag"] = "Lava"; });
  content.Edit("themes.json", [](nlohmann::json& j) { j["themes"] = {j["themes"][0]}; });
  const Outcome broken = Gyrel("--validate-content --content-dir " + content.dir());
  EXPECT_EQ(broken.code, 2) << broken.out;
  std::istringstream lines(broken.out);
  std::vector<std::string> said;
  for (std::string line; std::getline(lines, line);) said.push_back(line);
  // One line for each of the two faults and one for the summary. The lines are indexed below, so a
  // different count must stop the test.
  ASSERT_EQ(said.size(), 3u) << broken.out;
  EXPECT_EQ(said[0], content.dir() + "/scene.json: /objects/0/tag: unknown tag \"Lava\"");
  // Searching backwards from position 0 can only match at the start, so this tests the beginning
  // of the line and leaves its end open.
  EXPECT_EQ(said[1].rfind(content.dir() + "/themes.json: /themes: 1 theme; the game needs at least 5", 0), 0u);
  EXPECT_EQ(said[2], "gyrel: 2 faults in the content in \"" + content.dir() + "\"");

  EXPECT_NE(Gyrel("--help").out.find("--validate-content"), std::string::npos);
}

// A bot's run recorded with --record-input plays again from the script: the
// same taps, drags and level ends, event for event (only the bot's own tap
// notes are missing), across a death and a level end.
TEST(CommandLine, ARecordedRunReplaysEventForEventFromItsScript) {
  TempDir dir;
  const std::string script = dir.path() + "/run.in";
  const std::string played = dir.path() + "/played.jsonl", replayed = dir.path() + "/replayed.jsonl";
  // The bot is switched on by its skill alone, and --record-input writes down its pointer input
  // while it plays.
  Outcome r = Gyrel("--headless --autoplay-skill 0.6 --seed 3 --frames 4000 --trace " + played + " --save-dir " +
                    dir.path() + "/a --record-input " + script);
  ASSERT_EQ(r.code, 0) << r.out;
  // Seed and frame count must equal those of the recorded run, or the script would meet another
  // tower or end elsewhere. The save folder is a different one, so the replay does not start from
  // progress the first run stored.
  r = Gyrel("--headless --seed 3 --frames 4000 --trace " + replayed + " --save-dir " + dir.path() + "/b --input " +
            script);
  ASSERT_EQ(r.code, 0) << r.out;
  // Reads a trace into comparable events: the bot's tap notes are left out, and the field "real"
  // is removed so that it takes no part in the comparison.
  const auto game = [](const std::string& path) {
    std::vector<nlohmann::json> events;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
      auto e = nlohmann::json::parse(line);
      if (e["event"] == "autoplay_tap") continue;
      e.erase("real");
      events.push_back(e);
    }
    return events;
  };
  const auto a = game(played), b = game(replayed);
  const auto count = [&](const char* event) {
    return std::count_if(a.begin(), a.end(), [&](const nlohmann::json& e) { return e["event"] == event; });
  };
  // Without a death and a level end in the recording, equal traces would say nothing about
  // replaying across them.
  ASSERT_GE(count("death"), 1) << "the recorded run should die at least once";
  ASSERT_GE(count("level_end"), 1) << "the recorded run should finish a level";
  ASSERT_EQ(a.size(), b.size());
  // Stops at the first event that differs, since later differences would mostly follow from it.
  for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << "event " << i;
  // A folder that cannot take the file is refused before the run starts.
  r = Gyrel("--headless --frames 2 --record-input " + dir.path() + "/missing/run.in");
  EXPECT_EQ(r.code, 2) << r.out;
  EXPECT_NE(r.out.find("--record-input"), std::string::npos) << r.out;
}
