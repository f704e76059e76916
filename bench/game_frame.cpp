// One game frame (logic and physics) with a 50-tier and a 2000-tier tower,
// while the ball falls through openings and while it smashes its way down in
// super speed. The per-frame cost should not grow with the tower's height.
//
// Both towers hold the same tiers at the top. A level draws the template of
// every one of its tiers before it builds the first, so a 50-tier level's
// top is not a 2,000-tier level's; each case therefore assembles the same
// 2,000-tier level, and the short case then takes its tiers below the 50th
// down. The measured frames stay within the top (the ball never dies and
// never reaches the 50th tier), so both cases play the same frames, event
// for event; a counter says how many tiers the ball passed per thousand
// frames, to show it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "app/GameSession.h"
#include "bench/BenchContent.h"
#include "bench/CountingAllocator.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "gyrel/view/ball/BallController.h"
#include "gyrel/view/game/GameController.h"

namespace {

// Frames played before the measured ones, and measured ones in all: the
// ball passes about a tier a second, so they end well above the 50th tier.
constexpr int kWarmUpFrames = 180;
constexpr int kMeasuredFrames = 900;
// The tower both cases assemble.
constexpr int kTallest = 2000;

struct Tower {
  gyrel::bench::BenchContent content;
  std::unique_ptr<gyrel::app::GameSession> session;
  std::unique_ptr<gyrel::app::Autoplay> bot;
  Tower(int tiers, const char* kinds)
      : content(kTallest, [k = std::string(kinds)](int i) { return k == "mixed" ? (i % 3 ? "Normal" : "Hard") : k; },
                true) {
    const gyrel::app::SessionConfig config = content.Config();
    session = std::make_unique<gyrel::app::GameSession>(config);
    session->Load();
    bot = std::make_unique<gyrel::app::Autoplay>(*session);
    // Into the run: past the start's slow motion, and past the frames that
    // make the tiers below the top.
    for (int i = 0; i < kWarmUpFrames; ++i) Frame();
    KeepTopTiers(static_cast<size_t>(tiers));
    // The tiers taken down leave the scene at the end of a frame.
    for (int i = 0; i < 2; ++i) Frame();
  }
  // Takes down every tier below the top `tiers`.
  void KeepTopTiers(size_t tiers) {
    auto& game = *session->Find<gyrel::GameController>();
    const float lowest = -(static_cast<float>(tiers) - 0.5f) * game._gyrelMargin;
    std::erase_if(game._gyrelList, [&](engine::Object* tier) {
      if (tier->transform().localPosition().y >= lowest) return false;
      session->scene().Destroy(*tier);
      return true;
    });
  }
  void Frame() {
    session->RunFrame([this](engine::Input& input) { bot->Feed(input); });
  }
  ~Tower() {
    bot.reset();
    session.reset();
  }
};

void Run(benchmark::State& state, const char* kinds, bool superSpeed) {
  Tower tower(static_cast<int>(state.range(0)), kinds);
  auto* ball = tower.session->Find<gyrel::BallController>();
  auto* game = tower.session->Find<gyrel::GameController>();
  const int levelAtStart = game->levelNo, deathsAtStart = game->deathCount;
  const float heightAtStart = ball->transform().position().y;
  long long frameAllocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (superSpeed && ball->IsGamePlaying()) {
      ball->_multiplier = 3;
      ball->_isSuperSpeedActive = true;
    }
    // The bot decides outside the measured time: only the game's frame counts.
    tower.session->PrepareFrame([&](engine::Input& input) { tower.bot->Feed(input); });
    state.ResumeTiming();
    const long long before = gyrel::bench::Allocations();
    tower.session->StepFrame();
    frameAllocations += gyrel::bench::Allocations() - before;
  }
  // The same kind of frames in both cases: no level end, no death.
  if (game->levelNo != levelAtStart || game->deathCount != deathsAtStart || !ball->IsGamePlaying()) {
    state.SkipWithError("the ball left play (a level end or a death): the two cases did not play the same frames");
  }
  const double thousands = static_cast<double>(state.iterations()) / 1000.0;
  state.counters["tiers_passed/1k"] =
      static_cast<double>((heightAtStart - ball->transform().position().y) / game->_gyrelMargin) / thousands;
  state.counters["tiers"] = static_cast<double>(state.range(0));
  // Allocations in one game frame, on average; the untraced frame should make few.
  state.counters["allocs/frame"] =
      static_cast<double>(frameAllocations) / static_cast<double>(state.iterations());
}

void FallingFrame(benchmark::State& state) { Run(state, "mixed", false); }
void SmashingFrame(benchmark::State& state) { Run(state, "Joker", true); }

}  // namespace

BENCHMARK(FallingFrame)->Arg(50)->Arg(2000)->Unit(benchmark::kMicrosecond)->Iterations(kMeasuredFrames)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(SmashingFrame)->Arg(50)->Arg(2000)->Unit(benchmark::kMicrosecond)->Iterations(kMeasuredFrames)->Repetitions(3)->ReportAggregatesOnly(true);
