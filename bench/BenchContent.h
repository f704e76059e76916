#pragma once
// A throw-away copy of the repository's content whose levels are towers of a
// chosen height, with a save folder of its own, and the session settings
// that play it. Removed again when the benchmark is done.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/GameSession.h"

namespace gyrel::bench {

class BenchContent {
 public:
  /// Place 0 is the start tier, place i > 0 of kind `kindAt(i)`; every level
  /// gets that path, or only the first when `allLevels` is false.
  BenchContent(int tiers, const std::function<std::string(int)>& kindAt, bool allLevels) {
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / "gyrel-bench-XXXXXX").string();
    _root = mkdtemp(tmpl.data());
    fs::copy(fs::path(GYREL_SOURCE_DIR) / "data", _root + "/data", fs::copy_options::recursive);
    nlohmann::json levels;
    std::ifstream(_root + "/data/levels.json") >> levels;
    nlohmann::json path = nlohmann::json::array({"Start"});
    for (int i = 1; i < tiers; ++i) path.push_back(kindAt(i));
    if (allLevels) {
      for (auto& level : levels["levels"]) level["GyrelPath"] = path;
    } else {
      levels["levels"][0]["GyrelPath"] = path;
    }
    std::ofstream(_root + "/data/levels.json") << levels.dump();
    fs::create_directories(_root + "/save");
  }
  BenchContent(const BenchContent&) = delete;
  BenchContent& operator=(const BenchContent&) = delete;
  ~BenchContent() { std::filesystem::remove_all(_root); }

  /// Settings for a session on this content, seed 1.
  app::SessionConfig Config() const {
    app::SessionConfig config;
    config.contentDir = _root + "/data";
    config.saveFolder = _root + "/save";
    config.seed = 1;
    return config;
  }

 private:
  std::string _root;
};

}  // namespace gyrel::bench
