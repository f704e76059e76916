// The content check: the shipped content passes, and each fault of a broken
// copy is named with its file and place, all of them at once.
#include <gtest/gtest.h>

#include <functional>

#include "Support.h"
#include "engine/io/PosixFileSystem.h"
#include "gyrel/content/ContentCheck.h"

using gyrel::ContentFault;
using gyrel::test::ContentCopy;
using nlohmann::json;

namespace {

// Runs the content check on a folder and compares the faults it returns with those planted there.
// Cases() pairs each way of breaking a copied content folder with the line that must name it. One
// test applies the cases singly, each to a new copy, and another piles those marked `together`
// into one folder, so these edits must not disturb one another. The openings between tier pieces
// have a table of their own, and the shipped content must give no fault.
std::vector<ContentFault> Check(const std::string& dir) {
  engine::PosixFileSystem files;
  return gyrel::CheckContentFolder(dir, files);
}

// Puts each fault on its own line, both for searching the whole report and as the message of a
// failed check.
std::string Lines(const std::vector<ContentFault>& faults) {
  std::string out;
  for (const ContentFault& f : faults) out += f.Line() + "\n";
  return out;
}

// The place of the first component of `type` on a root object of the scene, after `edit` changed it.
std::string EditComponent(json& scene, const std::string& type, const std::function<void(json&)>& edit) {
  json& objects = scene["objects"];
  for (size_t i = 0; i < objects.size(); ++i) {
    json& components = objects[i]["components"];
    for (size_t k = 0; k < components.size(); ++k) {
      if (components[k]["type"] == type) {
        // Returns straight after the edit, so a later component of the same type stays as it was,
        // and the path returned belongs to the one changed.
        edit(components[k]);
        return "/objects/" + std::to_string(i) + "/components/" + std::to_string(k);
      }
    }
  }
  // Marks the test as failed without ending it, so the empty path is still returned to the caller.
  ADD_FAILURE() << "no root object carries a " << type;
  return "";
}

// Builds the JSON object of one piece, which covers `sweep` degrees starting at `from`: 200 and 30
// cover 200 to 230.
json Piece(const char* kind, int from, int sweep) { return {{"kind", kind}, {"from", from}, {"sweep", sweep}}; }

// One broken thing in a copy of the shipped content, and the line that must name it.
struct Case {
  const char* what;
  // Breaks the copy; returns the expected line (or the part of it that holds file, place and fault).
  std::function<std::string(const ContentCopy&)> brek;
  // False for a fault that hides or changes another's when both are in one folder.
  bool together = true;
};

// Built on first use and shared by two tests. The order matters when the cases are applied to one
// folder, because a later case works on what the earlier ones left.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"a template that does not exist",
       [](const ContentCopy& c) {
         // Reads the scene as it now stands in the copy, changes it and writes it back whole, so
         // faults planted earlier in the same folder are kept.
         json scene = c.Read("scene.json");
         const std::string at =
             EditComponent(scene, "GameController", [](json& gc) { gc["gyrelCircleTemplate"] = "no_ring"; });
         c.Write("scene.json", scene);
         return "scene.json: " + at + "/gyrelCircleTemplate: no template named \"no_ring\"";
       }},
      {"an object that does not exist",
       [](const ContentCopy& c) {
         json scene = c.Read("scene.json");
         const std::string at =
             EditComponent(scene, "GameController", [](json& gc) { gc["endCollider"] = "Nowhere/End"; });
         c.Write("scene.json", scene);
         return "scene.json: " + at + "/endCollider: no object at \"Nowhere/End\"";
       }},
      {"an unknown tag",
       [](const ContentCopy& c) {
         c.Edit("scene.json", [](json& j) { j["objects"][0]["tag"] = "Lava"; });
         return std::string("scene.json: /objects/0/tag: unknown tag \"Lava\"");
       }},
      {"an unknown tag in a template",
       [](const ContentCopy& c) {
         c.Edit("templates.json", [](json& j) { j["templates"].begin().value()["tag"] = "Lava"; });
         // The edit changes the first template, and the file is read again to learn its name, so
         // the case does not depend on what the shipped templates are called.
         return "templates.json: /templates/" + c.Read("templates.json")["templates"].begin().key() +
                "/tag: unknown tag \"Lava\"";
       }},
      {"an empty start group",
       [](const ContentCopy& c) {
         c.Edit("tiers.json", [](json& j) { j["StartGroup"] = json::array(); });
         return std::string("tiers.json: /StartGroup: the start group needs at least one tier");
       }},
      {"an empty level list",
       [](const ContentCopy& c) {
         // Not combined with the others, because the next case needs a first level to put its
         // unknown tier kind in.
         c.Edit("levels.json", [](json& j) { j["levels"] = json::array(); });
         return std::string("levels.json: /levels: the level list needs at least one level");
       },
       false},
      {"an unknown tier kind in a level",
       [](const ContentCopy& c) {
         c.Edit("levels.json", [](json& j) { j["levels"][0]["GyrelPath"][0] = "Medium"; });
         return std::string("levels.json: /levels/0/GyrelPath/0: unknown tier kind \"Medium\"");
       }},
      {"a tier with no opening at all",
       [](const ContentCopy& c) {
         // The two pieces cover 0 to 180 and 180 to 360, the full turn. The new name makes the
         // message predictable whatever the shipped tier is called.
         c.Edit("tiers.json", [](json& j) {
           j["Hard"][0]["name"] = "hard_shut";
           j["Hard"][0]["pieces"] = {Piece("wall", 0, 180), Piece("obstacle", 180, 180)};
         });
         return std::string("tiers.json: /Hard/0: tier \"hard_shut\": no opening at all where the ball falls");
       }},
      {"a tier whose only opening is narrower than the ball",
       [](const ContentCopy& c) {
         // 30° at 0.47 from the axis leaves 0.24 between the edges; the ball is 0.28 across.
         c.Edit("tiers.json", [](json& j) {
           j["Insane"][0]["name"] = "insane_slit";
           j["Insane"][0]["pieces"] = {Piece("wall", 0, 200), Piece("gap", 200, 30), Piece("obstacle", 230, 130)};
         });
         return std::string(
             "tiers.json: /Insane/0: tier \"insane_slit\": no opening wide enough for the ball where "
             "it falls (the widest is 30°)");
       }},
      {"an unknown piece kind",
       [](const ContentCopy& c) {
         // The expected text stops after "tier " because the tier keeps its shipped name, which
         // the message goes on to give.
         c.Edit("tiers.json", [](json& j) { j["Easy"][0]["pieces"][1]["kind"] = "lava"; });
         return std::string("tiers.json: /Easy/0/pieces/1/kind: tier ");
       }},
      {"a motion no obstacle knows",
       [](const ContentCopy& c) {
         // The gap from 180 to 240 is wide enough for the ball, so the unknown motion is the only
         // fault of this tier.
         c.Edit("tiers.json", [](json& j) {
           j["Hard"][1]["name"] = "hard_wobble";
           j["Hard"][1]["pieces"] = {Piece("wall", 0, 180), Piece("gap", 180, 60), Piece("obstacle", 240, 120)};
           j["Hard"][1]["pieces"][2]["motion"] = {{"type", "Wobbling"}};
         });
         return std::string("tiers.json: /Hard/1/pieces/2/motion/type: tier \"hard_wobble\": unknown motion \"Wobbling\"");
       }},
      {"a spacing that puts a revive on a tier",
       [](const ContentCopy& c) {
         // The scene's _gyrelMargin is changed along with the spacing. If the two differed, the
         // check would have that disagreement to report as well.
         c.Edit("tiers.json", [](json& j) { j["spacing"] = 3.2; });
         json scene = c.Read("scene.json");
         EditComponent(scene, "GameController", [](json& gc) { gc["_gyrelMargin"] = 3.2; });
         c.Write("scene.json", scene);
         return std::string(
             "tiers.json: /spacing: a spacing of 3.2 puts a revived ball (3 above the point of death) "
             "in or above the tier it had passed");
       }},
      {"a skin without a button",
       [](const ContentCopy& c) {
         // The added skin is a copy of the first one, so it is valid in itself and only the number
         // of buttons is wrong. The count in the message is read after the edit and includes it.
         c.Edit("skins.json", [](json& j) { j["skins"].push_back(j["skins"][0]); });
         return std::string("skin buttons for ") + std::to_string(c.Read("skins.json")["skins"].size()) +
                " skins in skins.json; the skins panel needs one button per skin";
       }},
      {"a gradient with one key",
       [](const ContentCopy& c) {
         // Comes after the case that copies the first skin. In the other order the copy would
         // carry the broken gradient too, and the shared folder would hold a fault that no case
         // expects.
         c.Edit("skins.json", [](json& j) { j["skins"][0]["splashColors"] = {"#ffffffff"}; });
         return std::string("skins.json: /skins/0/splashColors: a gradient needs at least two colour keys");
       }},
      {"fewer than five themes",
       [](const ContentCopy& c) {
         c.Edit("themes.json", [](json& j) { j["themes"] = {j["themes"][0], j["themes"][1]}; });
         return std::string("themes.json: /themes: 2 themes; the game needs at least 5");
       }},
      {"three speed limits for four multipliers",
       [](const ContentCopy& c) {
         json scene = c.Read("scene.json");
         // Three values are given where one is needed for each multiplier from 0 to 3. The path
         // returned by the edit leads to the ball's component wherever it sits in the scene.
         const std::string at = EditComponent(scene, "BallController", [](json& ball) {
           ball["_maxSpeeds"] = {9, 10, 11};
         });
         c.Write("scene.json", scene);
         return "scene.json: " + at +
                "/_maxSpeeds: the ball needs four speed limits, one per multiplier 0 to 3 (3 given)";
       }},
      {"a fault only loading finds",
       [](const ContentCopy& c) {
         c.Edit("admob.json", [](json& j) { j["bannerOnn"] = 1; });
         return std::string("admob.json: /bannerOnn: unknown key");
       },
       // Loading stops at its first fault, which in a folder of many is another's.
       false},
  };
  return cases;
}

}  // namespace

TEST(ContentCheck, TheShippedContentIsSound) {
  const std::vector<ContentFault> faults = Check(std::string(GYREL_SOURCE_DIR) + "/data");
  EXPECT_TRUE(faults.empty()) << Lines(faults);
}

TEST(ContentCheck, EachFaultIsNamedWithItsFileAndPlace) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    ContentCopy content;
    // Must run before the check, as this call both breaks the copy and works out the expected
    // line.
    const std::string expected = c.brek(content);
    const std::vector<ContentFault> faults = Check(content.dir());
    // Exactly one fault: the edit must be found and must not set off further reports. The lines
    // below rely on the element being there.
    ASSERT_EQ(faults.size(), 1u) << Lines(faults);
    EXPECT_NE(faults[0].Line().find(expected), std::string::npos) << Lines(faults);
    EXPECT_EQ(faults[0].Line().rfind(content.dir() + "/", 0), 0u) << "the file is named with its folder";
  }
}

TEST(ContentCheck, EveryFaultOfAFolderIsReportedNotOnlyTheFirst) {
  ContentCopy content;
  std::vector<std::string> expected;
  for (const Case& c : Cases()) {
    // The function is called for its effect on the shared copy as much as for the line it returns,
    // so cases left out here do not touch the folder.
    if (c.together) expected.push_back(c.brek(content));
  }
  const std::vector<ContentFault> faults = Check(content.dir());
  const std::string lines = Lines(faults);
  // The count catches a fault reported twice or one that nobody planted, which the search for each
  // expected line would miss.
  EXPECT_EQ(faults.size(), expected.size()) << lines;
  for (const std::string& e : expected) EXPECT_NE(lines.find(e), std::string::npos) << e << "\n" << lines;
}

TEST(ContentCheck, AnOpeningAcrossYawZeroOrBetweenPiecesInAnyOrderCounts) {
  // The flag says whether the ball fits. At 0.47 from the axis a 40° opening leaves 2 × 0.47 × sin
  // 20°, about 0.32, more than the ball's 0.28, while 30° leaves only 0.24. In the third tier the
  // obstacle runs from 340 to 400 and so covers 0 to 40 as well, where the wall takes over up to
  // 300.
  const std::vector<std::pair<json, bool>> tiers = {
      // 20° each side of yaw 0, half of it a gap and half left uncovered: 40° open, enough.
      {{Piece("wall", 20, 320), Piece("gap", 340, 20)}, true},
      // 15° each side: 30°, too narrow.
      {{Piece("wall", 15, 330), Piece("gap", 345, 15)}, false},
      // Pieces out of order, one written past 360: the 40° from 300 to 340 is open.
      {{Piece("obstacle", 340, 60), Piece("gap", 300, 10), Piece("wall", 40, 260)}, true},
      // Overlapping pieces leave no opening; a gap under a piece is no opening either.
      {{Piece("wall", 0, 200), Piece("wall", 190, 170), Piece("gap", 100, 60)}, false},
  };
  for (const auto& [pieces, open] : tiers) {
    SCOPED_TRACE(pieces.dump());
    ContentCopy content;
    // The Joker group is replaced by this one tier, so a fault in it is reported under /Joker/0.
    content.Edit("tiers.json", [&](json& j) { j["Joker"] = {{{"name", "joker_probe"}, {"pieces", pieces}}}; });
    const std::string lines = Lines(Check(content.dir()));
    // Looks only for that place: the tier must go unmentioned exactly when its opening is wide
    // enough.
    EXPECT_EQ(lines.find("/Joker/0") == std::string::npos, open) << lines;
  }
}
