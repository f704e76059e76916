// One game frame (logic and physics) with a 50-tier and a 2000-tier tower,
// while the ball falls through openings and while it smashes its way down in
// super speed. The per-frame cost should not grow with the tower's height.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/Autoplay.h"
#include "app/GameSession.h"
#include "bench/BenchContent.h"
#include "bench/CountingAllocator.h"
#include "gyrel/view/ball/BallController.h"

namespace {

struct Tower {
  gyrel::bench::BenchContent content;
  std::unique_ptr<gyrel::app::GameSession> session;
  std::unique_ptr<gyrel::app::Autoplay> bot;
  Tower(int tiers, const char* kinds)
      : content(tiers, [k = std::string(kinds)](int i) { return k == "mixed" ? (i % 3 ? "Normal" : "Hard") : k; },
                true) {
    const gyrel::app::SessionConfig config = content.Config();
    session = std::make_unique<gyrel::app::GameSession>(config);
    session->Load();
    bot = std::make_unique<gyrel::app::Autoplay>(*session);
    // Into the run: past the start's slow motion.
    for (int i = 0; i < 120; ++i) Frame();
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
  state.counters["tiers"] = static_cast<double>(state.range(0));
  // Allocations in one game frame, on average; the untraced frame should make few.
  state.counters["allocs/frame"] =
      static_cast<double>(frameAllocations) / static_cast<double>(state.iterations());
}

void FallingFrame(benchmark::State& state) { Run(state, "mixed", false); }
void SmashingFrame(benchmark::State& state) { Run(state, "Joker", true); }

}  // namespace

BENCHMARK(FallingFrame)->Arg(50)->Arg(2000)->Unit(benchmark::kMicrosecond)->Iterations(3000)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(SmashingFrame)->Arg(50)->Arg(2000)->Unit(benchmark::kMicrosecond)->Iterations(3000)->Repetitions(3)->ReportAggregatesOnly(true);
