// Every timed part of the game on its own clock, in one game after a death:
// physics, obstacle motion, debris, delayed calls and TaskService's tasks run
// on scaled game time, so they stand still at time scale 0 and crawl at 0.2;
// the revive countdown, the score counter and the time-scale smoothing run on
// real time and keep their pace at any scale.
#include <gtest/gtest.h>

#include <cmath>

#include "PlaySupport.h"
#include "engine/wiring/Injector.h"
#include "gyrel/root/GameContext.h"
#include "gyrel/root/GameRoot.h"
#include "gyrel/service/TaskService.h"
#include "gyrel/view/effects/FracturePiece.h"
#include "gyrel/view/gyrel/component/GyrelBase.h"
#include "gyrel/view/gyrel/component/RotatingComponent.h"

using namespace gyrel;
using namespace gyrel::play;

namespace {

constexpr float kFrameTime = 0.02f;
constexpr int kFrames = 100;  // two real seconds
constexpr float kSpinDegreesPerSecond = 40;
constexpr float kRulerStep = 0.01f;  // delayed calls are laid out one per 0.01 s
constexpr int kRulerLength = 300;

enum class Clock { Scaled, Unscaled };

/// How far a consumer's own clock went, in seconds, over `frames` frames.
struct Reading {
  const char* consumer;
  Clock clock;
  int frames;
  double seconds;
  double tolerance;
};

/// The test tower with a spinning obstacle on every tier but the first.
GameOptions SpinningTower() {
  GameOptions o = TowerGame(4);
  const auto base = o.editContent;
  o.editContent = [base](const ContentCopy& c) {
    base(c);
    c.Edit("tiers.json", [](json& groups) {
      json tier = TestTier({{"type", "RotatingComponent"}, {"_speed", kSpinDegreesPerSecond}});
      tier["name"] = "test_tier_spinning";
      groups["Easy"] = json::array({tier});
    });
  };
  o.frameTime = kFrameTime;
  return o;
}

double DegreesBetween(const engine::Quaternion& a, const engine::Quaternion& b) {
  const double d =
      std::min(1.0, static_cast<double>(std::abs(glm::dot(glm::normalize(a), glm::normalize(b)))));
  return 2 * std::acos(d) * 180 / 3.14159265358979;
}

/// Runs `kFrames` frames at time scale `k` after a death and reads every clock.
std::vector<Reading> RunAt(float k) {
  Game game(SpinningTower());
  game.Start();
  Arrange(game, {Under::Obstacle});
  EXPECT_FALSE(game.RunUntil("death").is_null());
  // The restart panel and its countdown follow the death.
  EXPECT_FALSE(game.RunUntil("ui_restart_offer").is_null());
  GameController& gc = game.controller();
  BallController& ball = game.ball();
  UIController& ui = game.ui();

  // Physics: the fixed steps taken.
  int steps = 0;
  AddStepProbe(game, 0, [&] { ++steps; });
  // Obstacles: the spinning block of the tier below.
  auto* spinner = gc._gyrelList[1]->GetComponentInChildren<RotatingComponent>();
  EXPECT_NE(spinner, nullptr);
  const engine::Quaternion spinStart = spinner->transform().localRotation();
  // Debris: a piece of the third tier blown apart; its fragments shrink.
  std::vector<GyrelBase*> pieces;
  gc._gyrelList[2]->GetComponentsInChildren<GyrelBase>(pieces);
  EXPECT_FALSE(pieces.empty());
  pieces[0]->BlowIntoPieces(gc.transform());
  std::vector<FracturePiece*> fragments;
  gc.gameObject().GetComponentsInChildren<FracturePiece>(fragments);
  EXPECT_FALSE(fragments.empty());
  const float fragmentStart = fragments[0]->transform().localScale().x;
  const float shrink = fragments[0]->shrinkSpeed;
  // Delayed calls by name and TaskService's tasks: a ruler of one-shot calls,
  // one due every 0.01 s of their clock.
  int calls = 0, tasks = 0;
  TaskService& taskService = GameRoot::Instance()->context()->injector().Get<TaskService>();
  for (int i = 1; i <= kRulerLength; ++i) {
    ball.Invoke("Tick" + std::to_string(i), kRulerStep * static_cast<float>(i), [&] { ++calls; });
    taskService.Add(*GameRoot::Instance(), kRulerStep * static_cast<float>(i), [&] { ++tasks; });
  }
  // The revive countdown is running; the score counter counts up to a far total.
  const float reviveStart = gc.reviveTimer;
  ui.SetScoreText(0);
  ui.UpdateScoreText(1000000);
  // The time-scale controller's own timer.
  HoldTimeScale(game, k);
  const float slowStart = game.timeSlow().slowTimer();

  game.Frames(kFrames);

  std::vector<Reading> r;
  r.push_back({"physics steps", Clock::Scaled, kFrames, steps * 0.02, 0.021});
  r.push_back({"obstacle spin", Clock::Scaled, kFrames,
               DegreesBetween(spinStart, spinner->transform().localRotation()) / kSpinDegreesPerSecond,
               0.002});
  // Each frame keeps (1 − dt × shrink) of a fragment's scale.
  const double kept = fragments[0]->transform().localScale().x / fragmentStart;
  r.push_back({"debris shrink", Clock::Scaled, kFrames,
               kFrames * (1 - std::pow(kept, 1.0 / kFrames)) / shrink, 0.002});
  // A call made between frames starts counting at the next frame.
  r.push_back(
      {"delayed calls", Clock::Scaled, kFrames, calls * kRulerStep, kRulerStep + k * kFrameTime + 1e-4});
  r.push_back(
      {"TaskService", Clock::Scaled, kFrames, tasks * kRulerStep, kRulerStep + k * kFrameTime + 1e-4});
  r.push_back({"revive countdown", Clock::Unscaled, kFrames, reviveStart - gc.reviveTimer, 1e-4});
  r.push_back({"score counter (250 a second)", Clock::Unscaled, kFrames, ui.writtenScore / 250.0, 0.004});
  // (The timer counts down from 100 s, where a float keeps about 1e-5 s.)
  r.push_back({"time-scale timer", Clock::Unscaled, kFrames, slowStart - game.timeSlow().slowTimer(), 1e-3});

  // The smoothing itself: once released, one frame recovers by the fraction
  // 2 × lerpSpeed × the real frame time.
  game.timeSlow().NormalizeTime();
  const float before = game.time().timeScale();
  game.Frame();
  const double fraction = (game.time().timeScale() - before) / (1.0 - before);
  r.push_back({"time-scale smoothing", Clock::Unscaled, 1, fraction / (2 * game.timeSlow().lerpSpeed), 1e-5});
  return r;
}

}  // namespace

TEST(TimeBases, ScaledConsumersFollowTheTimeScaleAndUnscaledOnesKeepRealTime) {
  for (const float k : {0.0f, 0.2f}) {
    for (const Reading& r : RunAt(k)) {
      const double rate = r.clock == Clock::Scaled ? k : 1.0;
      EXPECT_NEAR(r.seconds, rate * r.frames * kFrameTime, r.tolerance)
          << r.consumer << " at time scale " << k;
    }
  }
}
