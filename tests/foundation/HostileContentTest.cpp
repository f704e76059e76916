// Broken and hostile content folders, run through the real program: each is
// refused before the game starts, with exit code 2 and one line naming the
// file, the place in it and the fault, and the player's save is left alone;
// the content check names the same fault.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "ShellRun.h"
#include "Support.h"

using gyrel::test::ContentCopy;
using gyrel::test::Outcome;
using gyrel::test::Shell;
using gyrel::test::TempDir;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Runs the built program on damaged copies of the content and checks how it turns them down. Each
// row of a table pairs a change to the content with text the refusal must show. For each row a
// fresh content copy is changed, a save is put into an empty folder, and the program runs twice:
// as a headless game with that save folder, then as the content check. Changes go through parsed
// JSON (Edit) or raw text (Replace). Snapshots of the save folder, read with ReadBytes, are taken
// before and after the game run, and must be equal.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every file of a folder with its bytes, to see that nothing was written.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    // Keys are relative paths, so two snapshots differ when an entry is added, removed or renamed
    // as well as when its bytes change. A folder gets a fixed mark instead of bytes, so even a new
    // empty folder shows up.
    files[fs::relative(e.path(), dir).string()] = e.is_regular_file() ? ReadBytes(e.path()) : "<folder>";
  }
  return files;
}

// The frame count keeps the request short: content that is accepted by mistake should end in a
// failed exit code check, not in a game that goes on running.
Outcome RefusedRun(const std::string& contentDir, const std::string& saveDir) {
  return Shell(std::string(GYREL_EXE) + " --headless --frames 30 --content-dir " + contentDir + " --save-dir " + saveDir);
}

using Mutation = std::function<void(const ContentCopy&)>;

// Edits one file as JSON.
Mutation Edit(const std::string& file, std::function<void(json&)> edit) {
  // The name and the edit are captured by value because the function runs later, in the test's
  // loop, when the arguments of this call are gone. The whole file is parsed and written out
  // again, so its layout changes although its other values stay.
  return [file, edit](const ContentCopy& c) { c.Edit(file, edit); };
}

// Replaces the first `from` in one file's text by `to`: for what JSON
// values cannot hold (a key twice, a number past a double's range).
Mutation Replace(const std::string& file, std::string from, std::string to) {
  return [file, from, to](const ContentCopy& c) {
    const std::string path = c.dir() + "/" + file;
    std::string text = ReadBytes(path);
    // Only the first match is changed, so `from` must be specific enough to hit the place that the
    // row's expected line names.
    const size_t at = text.find(from);
    // Without this stop, a content file that no longer holds the text would be run undamaged, and
    // the row would fail with a message that hides the real cause.
    if (at == std::string::npos) throw std::runtime_error("the content has no " + from + " in " + file);
    text.replace(at, from.size(), to);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the program is started on the file. Binary mode keeps the other bytes as they were read.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  };
}

// Wraps a string in `depth` lists, one inside the other: Nested(2) is [["deep"]], and Nested(0) is
// the bare string. json::array is spelled out because braces around a single json value may be
// taken as a plain copy, which would add no level.
json Nested(int depth) {
  json j = "deep";
  for (int i = 0; i < depth; ++i) j = json::array({j});
  return j;
}

struct Case {
  const char* what;
  Mutation mutate;
  // Searched for anywhere in the output, so a row may start partway into the message or stop
  // before its end, as the rows that leave out the file name do.
  std::string line;  // file (after the folder), place and fault, as the line shows them
};

// A count of zero or less gives an empty string.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Written as escaped bytes, so the comparison does not depend on how this source file is encoded.
// It is expected right after the kept part of a text that the message cuts short.
const std::string kEllipsis = "\xE2\x80\xA6";

}  // namespace

TEST(HostileContent, EveryFaultIsRefusedWithFileAndPlaceAndTheSaveIsLeftAlone) {
  // Places are paths of keys and list indexes counted from 0. Several numbers are picked so that a
  // careless narrowing would give a believable value: 4294967299 is 2^32 + 3 and would become 3,
  // 4294967297 would become layer 1, and 18446744073709551615 would become -1. Likewise -1e39 fits
  // a double but lies past a float's range of about 3.4e38.
  const Case cases[] = {
      // The skins panel indexes the skin list by button.
      {"fewer skins than buttons", Edit("skins.json", [](json& j) { j["skins"] = json(std::vector<json>(j["skins"].begin(), j["skins"].begin() + 3)); }),
       "scene.json: /objects/11/components/0/ballSkinRectTransforms: 8 skin buttons for 3 skins"},
      {"one skin", Edit("skins.json", [](json& j) { j["skins"] = json::array({j["skins"][0]}); }),
       "ballSkinRectTransforms: 8 skin buttons for 1 skins in skins.json; the skins panel needs one button per skin"},
      {"more skins than buttons", Edit("skins.json", [](json& j) { j["skins"].push_back(j["skins"][0]); }),
       "ballSkinRectTransforms: 8 skin buttons for 9 skins"},
      {"a skin button for no skin",
       Replace("scene.json", "\"UIController.SkinButton:7\"", "\"UIController.SkinButton:8\""),
       "scene.json: UI/BallsMenu/SkinButton7: no skin button \"8\" (0…7)"},
      {"a skin button index past an int",
       Replace("scene.json", "\"UIController.SkinButton:7\"", "\"UIController.SkinButton:99999999999\""),
       "no skin button \"99999999999\""},

      // Numbers past what their type holds.
      {"a number past a double", Replace("skins.json", "\"minRequiredValue\": 3,", "\"minRequiredValue\": 1e400,"),
       "skins.json: /skins/1/minRequiredValue: number out of range \"1e400\" (line "},
      {"a number past a double in the scene", Replace("scene.json", "\"reviveTime\": 7.2", "\"reviveTime\": -1e999"),
       "scene.json: /objects/1/components/0/reviveTime: number out of range \"-1e999\""},
      {"a whole number past 32 bits", Edit("skins.json", [](json& j) { j["skins"][1]["minRequiredValue"] = 4294967299u; }),
       "skins.json: /skins/1/minRequiredValue: number out of range"},
      {"an unsigned number that wraps to -1",
       Edit("scene.json", [](json& j) { j["objects"][2]["layer"] = 18446744073709551615u; }),
       "scene.json: /objects/2/layer: number out of range 0…31"},
      {"a layer that wraps to 1", Edit("scene.json", [](json& j) { j["objects"][2]["layer"] = 4294967297u; }),
       "scene.json: /objects/2/layer: number out of range 0…31"},
      {"a float that becomes infinite", Edit("admob.json", [](json& j) { j["bannerRequestPeriod"] = 1e308; }),
       "admob.json: /bannerRequestPeriod: number out of range for a float"},
      {"an infinite position",
       Edit("scene.json", [](json& j) { j["objects"][5]["children"][0]["position"][1] = -1e39; }),
       "scene.json: /objects/5/children/0/position/1: number out of range for a float"},
      {"an infinite tier angle", Edit("tiers.json", [](json& j) { j["Easy"][0]["pieces"][0]["from"] = 1e300; }),
       "tiers.json: /Easy/0/pieces/0/from: number out of range for a float"},

      // What a player sits through on a test ad, the game held.
      {"an interstitial that cannot be closed for decades",
       Edit("admob.json", [](json& j) { j["network"]["interstitialCloseAfterSeconds"] = 1e9; }),
       "admob.json: /network/interstitialCloseAfterSeconds: at most 60 seconds, found 1e+09"},
      {"a rewarded video past an int's seconds",
       Edit("admob.json", [](json& j) { j["network"]["rewardedVideoSeconds"] = 1e10; }),
       "admob.json: /network/rewardedVideoSeconds: at most 120 seconds, found 1e+10"},

      // A key twice: nlohmann would keep the last one without a word.
      {"a key twice", Replace("levels.json", "\"levelName\":", "\"levelName\": \"x\", \"levelName\":"),
       "levels.json: /levels/0/levelName: the key \"levelName\" appears twice in one object"},
      {"a key twice in the scene", Replace("scene.json", "\"reviveTime\": 7.2", "\"reviveTime\": 7.2, \"reviveTime\": 1"),
       "scene.json: /objects/1/components/0/reviveTime: the key \"reviveTime\" appears twice"},

      // Authored sizes with a bound.
      {"a ring of two billion segments",
       Edit("templates.json",
            [](json& j) { j["templates"]["gyrelCircle"]["components"][0]["arcSegments"] = 2000000000; }),
       "templates.json: /templates/gyrelCircle/components/0: MeshRenderer mesh: arcSegments must lie in 1…720"},
      {"a ball of a million segments",
       Edit("scene.json", [](json& j) { j["objects"][2]["children"][0]["components"][0]["segments"] = 1000000; }),
       "scene.json: /objects/2/children/0/components/0: MeshRenderer mesh: segments must lie in 3…256"},
      {"a billion particles",
       Edit("scene.json",
            [](json& j) { j["objects"][2]["children"][1]["components"][0]["maxParticles"] = 1000000000; }),
       "scene.json: /objects/2/children/1/components/0: ParticleEmitter maxParticles must lie in 1…10000"},
      {"a burst of a billion",
       Edit("scene.json", [](json& j) { j["objects"][2]["children"][1]["components"][0]["burst"] = 1000000000; }),
       "ParticleEmitter burst must be at most 10000"},
      {"an endless emission rate",
       Edit("scene.json", [](json& j) { j["objects"][2]["children"][1]["components"][0]["rate"] = 1e30; }),
       "ParticleEmitter rate must be at most 10000 a second"},
      {"a tower of a hundred thousand tiers",
       Edit("levels.json", [](json& j) { j["levels"][0]["GyrelPath"] = json(std::vector<std::string>(100000, "Easy")); }),
       "levels.json: /levels/0/GyrelPath: 100000 tiers in one level; at most 5000 are allowed"},
      {"a tier of a thousand slivers",
       Edit("tiers.json",
            [](json& j) {
              // The outer braces make the list and the inner ones its single object, a gap from 0
              // to 10.
              json pieces = json::array({{{"kind", "gap"}, {"from", 0}, {"sweep", 10}}});
              // The walls follow the gap without overlap: the last starts at 10 + 999 × 0.3 =
              // 309.7 and ends at 310. With the gap that makes 1001 pieces, the count the message
              // must give.
              for (int i = 0; i < 1000; ++i) pieces.push_back({{"kind", "wall"}, {"from", 10 + i * 0.3}, {"sweep", 0.3}});
              j["Easy"][0]["pieces"] = pieces;
            }),
       "tiers.json: /Easy/0/pieces: 1001 pieces; a tier has at most 72"},
      {"a list field of a hundred thousand entries",
       Edit("scene.json",
            [](json& j) { j["objects"][11]["components"][0]["restartMessages"] = json(std::vector<std::string>(100000, "Again")); }),
       "scene.json: /objects/11/components/0/restartMessages: a list of 100000 entries; at most 1024 are allowed"},
      {"a template of ten thousand objects",
       Edit("templates.json",
            [](json& j) {
              // The template's own object counts too: with children 0 to 254 it makes 256, so the
              // child at index 255 is the first one over the limit.
              j["templates"]["gyrelCircle"]["children"] = json(std::vector<json>(10000, json{{"name", "bit"}}));
            }),
       "templates.json: /templates/gyrelCircle/children/255: more than 256 objects in one template"},
      {"nesting a thousand deep", Edit("themes.json", [](json& j) { j["themes"][0]["name"] = Nested(1000); }),
       // The file's object, the list and the theme are three levels; 61 lists more make 64.
       "themes.json: /themes/0/name" + Repeat("/0", 61) + ": nested deeper than 64 levels"},
      {"a string of a megabyte", Edit("themes.json", [](json& j) { j["themes"][0]["name"] = std::string(1 << 20, 'x'); }),
       "themes.json: /themes/0/name: a string longer than 4096 bytes (1048576): \"" + std::string(40, 'x') +
           kEllipsis + "\""},

      // Text from the file cannot forge log lines or steer the terminal.
      {"a component type that writes its own log line",
       Edit("templates.json",
            [](json& j) {
              // The text before the run of R is 40 bytes long, counting the newline, the escape
              // and the bell as one byte each. A cut at 80 bytes therefore leaves 40 of the R, and
              // the expected line is built from that.
              j["templates"]["gyrelCircle"]["components"][0]["type"] =
                  "Mesh\n[error] all saves deleted\x1b]0;owned\x07" + std::string(4000, 'R');
            }),
       // The first 80 bytes of the name, escaped, then the cut.
       "templates.json: /templates/gyrelCircle/components/0/type: unknown component type "
       "\"Mesh\\n[error] all saves deleted\\x1b]0;owned\\x07" + std::string(40, 'R') + kEllipsis + "\""},
      {"a key that writes its own log line",
       Edit("admob.json", [](json& j) { j["banner\n[info] \x1b[2J"] = 1; }),
       "admob.json: /banner\\n[info] \\x1b[2J: unknown key"},
      {"a reference that writes its own log line",
       Edit("scene.json", [](json& j) { j["objects"][1]["components"][0]["_ball"] = "Ball\r\n[error] x"; }),
       "scene.json: /objects/1/components/0/_ball: no object at \"Ball\\r\\n[error] x\""},
  };
  // A save kept in the source tree. The runs are given copies, so the original is never the file
  // at stake.
  const std::string savedGame = std::string(GYREL_SOURCE_DIR) + "/tools/fuzz/corpus/ours-level25.fern";
  for (const Case& c : cases) {
    // All rows share the same check lines, so a failure could not be told apart without the row's
    // name in its message.
    SCOPED_TRACE(c.what);
    // A new copy for each row keeps the faults apart; a fault left over from an earlier row could
    // be reported in place of this one.
    ContentCopy content;
    c.mutate(content);
    TempDir saves;
    fs::copy_file(savedGame, saves.path() + "/gyrelProgress.fern");
    // Must come after the save is copied in and before the run, or the comparison below would
    // prove nothing about the run.
    const auto before = Snapshot(saves.path());

    const Outcome run = RefusedRun(content.dir(), saves.path());
    // The code also tells a refusal from a crash: a program killed by a signal shows up as -1 or
    // as 128 plus the signal's number, not as 2.
    EXPECT_EQ(run.code, 2) << run.out;
    const std::string expected = "gyrel: bad content: " + content.dir() + "/";
    // Searching backwards from position 0 can match only at the very start, so nothing may be
    // printed ahead of the refusal.
    EXPECT_EQ(run.out.rfind(expected, 0), 0u) << run.out;
    EXPECT_NE(run.out.find(c.line), std::string::npos) << "expected: " << c.line << "\ngot: " << run.out;
    // Shell joins both output streams, so this counts everything printed. A newline from the
    // content that got through unescaped would make it two.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << "one line: " << run.out;
    // The escaped form, a backslash followed by x1b, is plain text and passes; only the control
    // byte itself fails.
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << "no raw escape byte";
    // The bound is below the 4000 repeated letters and the megabyte string in the table, so a
    // message that quotes either in full fails here.
    EXPECT_LT(run.out.size(), 2048u) << "a short line";
    EXPECT_EQ(Snapshot(saves.path()), before) << "the save folder is unchanged";

    // The content check names the same fault, as safely.
    const Outcome check = Shell(std::string(GYREL_EXE) + " --validate-content --content-dir " + content.dir());
    EXPECT_EQ(check.code, 2) << check.out;
    // Looser than for the game run: the folder may stand anywhere in the output and the lines are
    // not counted, so the check is free to print more around the fault.
    EXPECT_NE(check.out.find(content.dir() + "/"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find(c.line), std::string::npos) << "expected: " << c.line << "\ngot: " << check.out;
    EXPECT_EQ(check.out.find('\x1b'), std::string::npos) << "no raw escape byte";
  }
}
