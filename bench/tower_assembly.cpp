// Assembling a 50-tier and a 2000-tier tower: the cost should grow linearly
// with the number of tiers (compare the per-tier figure of both).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/GameSession.h"
#include "engine/io/PosixFileSystem.h"
#include "gyrel/model/level/LevelModel.h"
#include "gyrel/view/game/GameController.h"

namespace fs = std::filesystem;

namespace {

// A content copy whose first level has `tiers` places, and a session on it.
struct Tower {
  std::string root;
  std::unique_ptr<gyrel::app::GameSession> session;
  explicit Tower(int tiers) {
    std::string tmpl = (fs::temp_directory_path() / "gyrel-bench-XXXXXX").string();
    root = mkdtemp(tmpl.data());
    fs::copy(fs::path(GYREL_SOURCE_DIR) / "data", root + "/data", fs::copy_options::recursive);
    nlohmann::json levels;
    std::ifstream(root + "/data/levels.json") >> levels;
    nlohmann::json path = nlohmann::json::array({"Start"});
    const char* kinds[] = {"Easy", "Normal", "Hard", "VeryHard", "Insane", "Joker"};
    for (int i = 1; i < tiers; ++i) path.push_back(kinds[i % 6]);
    levels["levels"][0]["GyrelPath"] = path;
    std::ofstream(root + "/data/levels.json") << levels.dump();
    fs::create_directories(root + "/save");
    gyrel::app::SessionConfig config;
    config.contentDir = root + "/data";
    config.saveFolder = root + "/save";
    config.seed = 1;
    session = std::make_unique<gyrel::app::GameSession>(config);
    session->Load();
    session->RunFrame();
  }
  ~Tower() {
    session.reset();
    fs::remove_all(root);
  }
};

void AssembleTower(benchmark::State& state) {
  Tower tower(static_cast<int>(state.range(0)));
  auto* gc = tower.session->Find<gyrel::GameController>();
  for (auto _ : state) {
    gc->ClearLevel();
    tower.session->scene().FlushDestroyed();
    gc->CreateLevel();
    // The new tower's first-frame steps run in the next frame; count them too.
    tower.session->scene().RunStarts();
  }
  state.counters["tiers"] = static_cast<double>(state.range(0));
  state.counters["per_tier"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(AssembleTower)->Arg(50)->Arg(2000)->Unit(benchmark::kMillisecond);
