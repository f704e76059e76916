// Assembling a 50-tier and a 2000-tier tower: the frame of the level change
// (the top of the tower, the far tiers' plan) should cost about the same for
// both, and the whole tower (every tier made) should grow linearly with the
// number of tiers (compare the per-tier figure of both).
#include <benchmark/benchmark.h>


#include "app/GameSession.h"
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

// A new tower of state.range(0) tiers per iteration; with `whole` every tier
// is made, as when the tower was made in one frame.
void Assemble(benchmark::State& state, bool whole) {
  Tower tower(static_cast<int>(state.range(0)));
  auto* gc = tower.session->Find<gyrel::GameController>();
  for (auto _ : state) {
    gc->ClearLevel();
    tower.session->scene().FlushDestroyed();
    gc->CreateLevel();
    if (whole) gc->FinishTower();
    // The new tower's first-frame steps run in the next frame; count them too.
    tower.session->scene().RunStarts();
  }
  state.counters["tiers"] = static_cast<double>(state.range(0));
  state.counters["per_tier"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The level change's own work: the tower's top and the plan of the rest.
void AssembleTower(benchmark::State& state) { Assemble(state, false); }
// Every tier made.
void AssembleWholeTower(benchmark::State& state) { Assemble(state, true); }

}  // namespace

BENCHMARK(AssembleTower)->Arg(50)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(AssembleWholeTower)->Arg(50)->Arg(2000)->Unit(benchmark::kMillisecond);
