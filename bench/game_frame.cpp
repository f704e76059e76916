// One game frame (logic and physics) with a 50-tier and a 2000-tier tower,
// while the ball falls through openings and while it smashes its way down in
// super speed. The per-frame cost should not grow with the tower's height.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/Autoplay.h"
#include "app/GameSession.h"
#include "gyrel/view/ball/BallController.h"

namespace fs = std::filesystem;

namespace {

struct Tower {
  std::string root;
  std::unique_ptr<gyrel::app::GameSession> session;
  std::unique_ptr<gyrel::app::Autoplay> bot;
  Tower(int tiers, const char* kinds) {
    std::string tmpl = (fs::temp_directory_path() / "gyrel-bench-XXXXXX").string();
    root = mkdtemp(tmpl.data());
    fs::copy(fs::path(GYREL_SOURCE_DIR) / "data", root + "/data", fs::copy_options::recursive);
    nlohmann::json levels;
    std::ifstream(root + "/data/levels.json") >> levels;
    nlohmann::json path = nlohmann::json::array({"Start"});
    const std::string k = kinds;
    for (int i = 1; i < tiers; ++i) path.push_back(k == "mixed" ? (i % 3 ? "Normal" : "Hard") : k);
    for (auto& level : levels["levels"]) level["GyrelPath"] = path;
    std::ofstream(root + "/data/levels.json") << levels.dump();
    fs::create_directories(root + "/save");
    gyrel::app::SessionConfig config;
    config.contentDir = root + "/data";
    config.saveFolder = root + "/save";
    config.seed = 1;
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
    fs::remove_all(root);
  }
};

void Run(benchmark::State& state, const char* kinds, bool superSpeed) {
  Tower tower(static_cast<int>(state.range(0)), kinds);
  auto* ball = tower.session->Find<gyrel::BallController>();
  for (auto _ : state) {
    state.PauseTiming();
    if (superSpeed && ball->IsGamePlaying()) {
      ball->_multiplier = 3;
      ball->_isSuperSpeedActive = true;
    }
    // The bot decides outside the measured time: only the game's frame counts.
    tower.session->PrepareFrame([&](engine::Input& input) { tower.bot->Feed(input); });
    state.ResumeTiming();
    tower.session->StepFrame();
  }
  state.counters["tiers"] = static_cast<double>(state.range(0));
}

void FallingFrame(benchmark::State& state) { Run(state, "mixed", false); }
void SmashingFrame(benchmark::State& state) { Run(state, "Joker", true); }

}  // namespace

BENCHMARK(FallingFrame)->Arg(50)->Arg(2000)->Unit(benchmark::kMicrosecond)->Iterations(3000)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(SmashingFrame)->Arg(50)->Arg(2000)->Unit(benchmark::kMicrosecond)->Iterations(3000)->Repetitions(3)->ReportAggregatesOnly(true);
