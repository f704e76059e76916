// Changing levels between towers of 50 and of 2000 tiers: the frame of the
// level change (the towers' tops, the plan of the rest) should cost about the
// same for both, and the whole work (every tier cleared and made) should grow
// linearly with the number of tiers (compare the per-tier figure of both).
#include <malloc.h>

#include <benchmark/benchmark.h>

#include "app/GameSession.h"
#include "engine/core/BlockPool.h"
#include "bench/BenchContent.h"
#include "engine/io/PosixFileSystem.h"
#include "gyrel/model/level/LevelModel.h"
#include "gyrel/view/game/GameController.h"

namespace {

// A content copy whose first level has `tiers` places, and a session on it.
struct Tower {
  gyrel::bench::BenchContent content;
  std::unique_ptr<gyrel::app::GameSession> session;
  explicit Tower(int tiers)
      : content(tiers,
                [](int i) {
                  const char* kinds[] = {"Easy", "Normal", "Hard", "VeryHard", "Insane", "Joker"};
                  return std::string(kinds[i % 6]);
                },
                false) {
    const gyrel::app::SessionConfig config = content.Config();
    session = std::make_unique<gyrel::app::GameSession>(config);
    session->Load();
    session->RunFrame();
  }
  ~Tower() {
    session.reset();
  }
};

// A level change per iteration, out of a tower of state.range(0) tiers
// whose tiers were all made into a new one: the old tower cleared, the new
// one assembled, their first-frame steps and the end-of-frame destruction.
// With `whole` every tier of both towers is dealt with at once (as when a
// tower was made and cleared in one frame); else the frame does what a
// level change does (the towers' tops, the plan of the rest).
void Change(benchmark::State& state, bool whole) {
  Tower tower(static_cast<int>(state.range(0)));
  auto* gc = tower.session->Find<gyrel::GameController>();
  for (auto _ : state) {
    state.PauseTiming();
    gc->FinishTower();
    tower.session->scene().RunStarts();
    tower.session->scene().FlushDestroyed();
    state.ResumeTiming();
    gc->ClearLevel();
    gc->CreateLevel();
    if (whole) gc->FinishTower();
    tower.session->scene().RunStarts();
    tower.session->scene().FlushDestroyed();
  }
  state.counters["tiers"] = static_cast<double>(state.range(0));
  state.counters["per_tier"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The heap a made tier takes: what is in use with a whole tower of
// state.range(0) tiers made and started, less what is in use once it is
// cleared, per tier (glibc's count of bytes handed out and not freed, less
// the blocks the pool keeps for reuse).
double InUse() { return static_cast<double>(mallinfo2().uordblks) - static_cast<double>(engine::BlockPool::bytesIdle()); }

void TowerMemory(benchmark::State& state) {
  Tower tower(static_cast<int>(state.range(0)));
  auto* gc = tower.session->Find<gyrel::GameController>();
  engine::Scene& scene = tower.session->scene();
  double perTier = 0;
  for (auto _ : state) {
    gc->FinishTower();
    scene.RunStarts();
    scene.FlushDestroyed();
    const double made = InUse();
    gc->ClearLevel();
    gc->FinishTower();
    scene.FlushDestroyed();
    const double cleared = InUse();
    perTier = (made - cleared) / static_cast<double>(state.range(0));
    gc->CreateLevel();
  }
  state.counters["tiers"] = static_cast<double>(state.range(0));
  state.counters["bytes_per_tier"] = perTier;
}

// The frame of the level change.
void AssembleTower(benchmark::State& state) { Change(state, false); }
// Every tier cleared and made.
void AssembleWholeTower(benchmark::State& state) { Change(state, true); }

}  // namespace

BENCHMARK(TowerMemory)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(AssembleTower)->Arg(50)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(AssembleWholeTower)->Arg(50)->Arg(2000)->Unit(benchmark::kMillisecond);
