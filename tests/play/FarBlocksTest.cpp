// The far tower's moving blocks sleep while the ball is far from them, and
// when it comes near they stand bit for bit where blocks that stepped every
// frame stand.
#include <gtest/gtest.h>

#include <cstring>

#include "PlaySupport.h"
#include "gyrel/view/FarBlocks.h"
#include "gyrel/view/gyrel/component/DirectionalBoomerang.h"

using namespace gyrel;
using namespace gyrel::play;

namespace {

constexpr int kTiers = 60;
constexpr int kMaxFrames = 3000;

// Everything a swinging block carries from frame to frame, as raw bits.
struct BlockState {
  float values[7];
  bool operator==(const BlockState& o) const { return std::memcmp(values, o.values, sizeof values) == 0; }
};

BlockState StateOf(const DirectionalBoomerang& b) {
  const engine::Quaternion& q = b.transform().localRotation();
  return {{q.w, q.x, q.y, q.z, b.owedDegrees(), b.scannedAngle, static_cast<float>(b._direction)}};
}

struct Played {
  // Per frame, every block's state and whether it was asleep.
  std::vector<std::vector<BlockState>> states;
  std::vector<std::vector<bool>> asleep;
  bool levelEnded = false;
};

// When the play jumps: this many frames in, the ball is put just above this
// tier, deep in the sleeping tower.
constexpr int kJumpFrame = 120;
constexpr size_t kJumpTier = 45;

// Plays the test tower with every tier's gap under the ball, so it falls past
// every block; with `sleep` off, every block steps every frame.
Played Play(bool sleep, bool jump) {
  Game game(TowerGame(kTiers, false,
                      {{"type", "DirectionalBoomerang"}, {"_speed", 5}, {"angleToScan", 12}, {"_direction", 1}}));
  game.session->Load();
  game.session->LoadRequestedScene();
  game.Get<FarBlocks>().SetEnabled(sleep);
  game.Frame();
  Arrange(game, {});
  std::vector<DirectionalBoomerang*> blocks;
  for (engine::Object* tier : game.controller()._gyrelList) {
    for (engine::Transform* piece : tier->transform().children()) {
      if (auto* b = piece->object().GetComponent<DirectionalBoomerang>()) blocks.push_back(b);
    }
  }
  EXPECT_EQ(blocks.size(), static_cast<size_t>(kTiers));
  Played run;
  for (int frame = 0; frame < kMaxFrames && game.Events("level_end").empty(); ++frame) {
    if (jump && frame == kJumpFrame) {
      engine::Vector3 at = game.ballPosition();
      at.y = TierTop(game, kJumpTier) + 2;
      game.ball().transform().SetPosition(at);
    }
    game.Frame();
    run.states.emplace_back();
    run.asleep.emplace_back();
    for (const DirectionalBoomerang* b : blocks) {
      run.states.back().push_back(StateOf(*b));
      run.asleep.back().push_back(b->frameStepPaused());
    }
  }
  run.levelEnded = !game.Events("level_end").empty();
  return run;
}

// Every block that is awake in the game where far blocks sleep stands, bit
// for bit, where it stands in the game where every block steps every frame.
void ExpectAwakeBlocksAsIfSteppedEveryFrame(bool jump) {
  const Played everyFrame = Play(false, jump);
  const Played sleeping = Play(true, jump);
  ASSERT_TRUE(everyFrame.levelEnded) << "the ball fell past every block";
  ASSERT_EQ(sleeping.states.size(), everyFrame.states.size()) << "the same game, frame for frame";

  size_t sleptAtTheStart = 0, wokenAndCompared = 0;
  for (size_t frame = 0; frame < sleeping.states.size(); ++frame) {
    for (size_t i = 0; i < sleeping.states[frame].size(); ++i) {
      ASSERT_FALSE(everyFrame.asleep[frame][i]);
      if (sleeping.asleep[frame][i]) {
        if (frame == 0) ++sleptAtTheStart;
        continue;
      }
      if (frame > 0 && sleeping.asleep[frame - 1][i]) ++wokenAndCompared;
      ASSERT_TRUE(sleeping.states[frame][i] == everyFrame.states[frame][i])
          << "the block of tier " << i << " is awake at frame " << frame
          << " but does not stand where it stands when it steps every frame";
    }
  }
  // The test means something only if far blocks slept and woke again.
  EXPECT_GT(sleptAtTheStart, 10u);
  EXPECT_GE(wokenAndCompared, sleptAtTheStart) << "every block that slept woke as the ball came down";
}

}  // namespace

TEST(FarBlocks, AFarBlockOnceTheBallComesNearStandsWhereEveryFrameStepsWouldHavePutIt) {
  {
    SCOPED_TRACE("the ball falls all the way");
    ExpectAwakeBlocksAsIfSteppedEveryFrame(false);
  }
  // The blocks around the landing wake in the frame they may first be seen.
  SCOPED_TRACE("the ball jumps deep into the sleeping tower");
  ExpectAwakeBlocksAsIfSteppedEveryFrame(true);
}
