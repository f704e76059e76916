// A thumb quicker than a frame: every press and release of a frame reaches the
// UI and the game in the order it happened, through the real game fed by an
// input script whose edges share a frame.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "PlaySupport.h"
#include "app/InputScript.h"

using namespace gyrel;
using namespace gyrel::play;
using engine::Vector3;

namespace {

/// The tower's yaw about the world's up axis, in degrees.
float TowerYaw(Game& game) {
  const Vector3 ahead = game.controller().transform().rotation() * Vector3{0, 0, 1};
  return glm::degrees(std::atan2(ahead.x, ahead.z));
}

/// Runs `script` on a fresh game of the test tower (let-go slow motion on):
/// frames 1 to `frames`, as `gyrel --headless --input` feeds it.
struct ScriptedRun {
  Game game{TowerGame(12, /*letGo=*/true)};
  float yawBefore = 0;  // the tower's yaw before frame `watchFrom`
  float yawAfter = 0;   // and at the end
  ScriptedRun(const std::string& text, long frames, long watchFrom) {
    std::string error;
    std::optional<app::InputScript> script = app::InputScript::Parse(text, "edges.txt", error);
    if (!script) throw std::runtime_error(error);
    game.Start();  // frame 1, no input
    for (long frame = 2; frame <= frames; ++frame) {
      if (frame == watchFrom) yawBefore = TowerYaw(game);
      game.Frame([&](engine::Input& in) { script->Feed(frame, in); });
    }
    yawAfter = TowerYaw(game);
  }
};

}  // namespace

// The sound control lies at (452–524, 872–944) of the 540 × 960 screen.
TEST(PointerEdges, APressInOpenScreenRightAfterAPressOnAControlIsTheGames) {
  struct Case {
    const char* name;
    const char* script;
    bool soundToggled;  // the control's own press clicked it
  };
  const Case cases[] = {
      {"slid off the control, then released and pressed again in one frame",
       "10 press 488 908\n11 move 300 480\n12 release 300 480\n12 press 300 480\n"
       "13 move 350 480\n14 move 400 480\n15 release 400 480\n",
       false},
      {"released on the control and pressed in open screen in one frame",
       "10 press 488 908\n12 release 488 908\n12 press 300 480\n"
       "13 move 350 480\n14 move 400 480\n15 release 400 480\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedRun run(c.script, 20, 12);
    ASSERT_TRUE(run.game.ball().IsGamePlaying());
    EXPECT_NEAR(run.yawAfter - run.yawBefore, -39.5f, 0.01f) << "100 px of drag by the new press";
    EXPECT_EQ(!run.game.controller().soundOn, c.soundToggled) << "the control's release clicks it";
    EXPECT_FALSE(run.game.controller().gamePaused);
  }
}

TEST(PointerEdges, AReleaseAndANewPressInOneFrameLeaveTheNewDragAtFullSpeed) {
  // The first press ends the near-freeze of the start; the release and the
  // new press of frame 30 come in that order, so the finger is down after it.
  std::string script = "10 press 300 480\n20 move 320 480\n30 release 320 480\n30 press 320 480\n";
  for (int frame = 31; frame <= 90; ++frame) script += std::to_string(frame) + " move 320 480\n";
  ScriptedRun run(script, 90, 30);
  ASSERT_TRUE(run.game.ball().IsGamePlaying());
  EXPECT_FALSE(run.game.timeSlow().timeSlowActive()) << "the finger is down: no let-go slow motion";
  EXPECT_GT(run.game.time().timeScale(), 0.99f);
}
