#pragma once
// The real game on a copy of the repository's content, in a temporary
// folder, with a trace kept in memory; and a test tower whose tiers all carry
// one piece of each kind, so a test turns each tier to put the piece it wants
// under the ball (a wall, an obstacle, a boost, a breakable or the gap).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameSession.h"
#include "engine/app/Application.h"
#include "engine/app/Trace.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "gyrel/view/ball/BallController.h"
#include "gyrel/view/game/GameController.h"
#include "gyrel/view/game/TimeSlow.h"
#include "gyrel/view/ui/UIController.h"

namespace gyrel::play {

namespace fs = std::filesystem;
using nlohmann::json;

/// A temporary folder, removed at the end.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "gyrel-play-XXXXXX").string();
    _path = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(_path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return _path; }

 private:
  std::string _path;
};

/// A copy of data/ that a test may edit file by file.
class ContentCopy {
 public:
  ContentCopy() { fs::copy(fs::path(GYREL_SOURCE_DIR) / "data", dir(), fs::copy_options::recursive); }
  std::string dir() const { return _root.path() + "/data"; }
  json Read(const std::string& file) const {
    std::ifstream in(dir() + "/" + file);
    return json::parse(in);
  }
  void Write(const std::string& file, const json& j) const { std::ofstream(dir() + "/" + file) << j.dump(1); }
  void Edit(const std::string& file, const std::function<void(json&)>& edit) const {
    json j = Read(file);
    edit(j);
    Write(file, j);
  }
  /// The authored component `type` on the scene's root object `object`.
  void EditComponent(const std::string& object, const std::string& type,
                     const std::function<void(json&)>& edit) const {
    Edit("scene.json", [&](json& scene) {
      for (json& o : scene["objects"]) {
        if (o["name"] != object) continue;
        for (json& c : o["components"]) {
          if (c["type"] == type) edit(c);
        }
      }
    });
  }

 private:
  TempDir _root;
};

/// How a game is set up before it loads.
struct GameOptions {
  uint32_t seed = 1;
  float frameTime = 1.0f / 60.0f;
  std::optional<int> startLevel;
  std::function<void(const ContentCopy&)> editContent;
};

/// A loaded game session with its own save folder and a trace kept in memory.
struct Game {
  ContentCopy content;
  TempDir saves;
  std::vector<json> events;
  /// Called for every trace event at the moment it is emitted.
  std::function<void(const json&)> onEvent;
  std::unique_ptr<app::GameSession> session;

  explicit Game(const GameOptions& options = {}) {
    engine::Application::Reset();
    if (options.editContent) options.editContent(content);
    engine::Trace::Get().Close();
    engine::Trace::Get().SetSink([this](const json& e) {
      events.push_back(e);
      if (onEvent) onEvent(e);
    });
    app::SessionConfig config;
    config.contentDir = content.dir();
    config.saveFolder = saves.path();
    config.seed = options.seed;
    config.frameTime = options.frameTime;
    config.startLevel = options.startLevel;
    session = std::make_unique<app::GameSession>(config);
    engine::Trace::Get().SetClock(&session->scene().time());
  }
  ~Game() {
    session.reset();
    engine::Trace::Get().Close();
  }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  /// Loads the content and runs the first frame (the scene loads and starts).
  void Start() {
    session->Load();
    Frame();
  }
  void Frame(const std::function<void(engine::Input&)>& feed = {}) { session->RunFrame(feed); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) session->RunFrame();
  }
  /// Runs frames until an event named `name` has been emitted (at most
  /// `maxFrames`); the event, or null when it never came.
  json RunUntil(const std::string& name, int maxFrames = 600) {
    const size_t from = events.size();
    for (int i = 0; i < maxFrames; ++i) {
      for (size_t k = from; k < events.size(); ++k) {
        if (events[k]["event"] == name) return events[k];
      }
      session->RunFrame();
    }
    for (size_t k = from; k < events.size(); ++k) {
      if (events[k]["event"] == name) return events[k];
    }
    return nullptr;
  }
  std::vector<json> Events(const std::string& name, size_t from = 0) const {
    std::vector<json> out;
    for (size_t k = from; k < events.size(); ++k) {
      if (events[k]["event"] == name) out.push_back(events[k]);
    }
    return out;
  }

  engine::Scene& scene() { return session->scene(); }
  engine::Time& time() { return session->scene().time(); }
  GameController& controller() { return Get<GameController>(); }
  BallController& ball() { return Get<BallController>(); }
  TimeSlow& timeSlow() { return Get<TimeSlow>(); }
  UIController& ui() { return Get<UIController>(); }
  engine::Rigidbody& body() { return *ball()._rigidbody; }
  engine::Vector3 ballPosition() { return ball().transform().position(); }

  template <class T>
  T& Get() {
    T* t = session->Find<T>();
    if (!t) throw std::runtime_error("component not in the scene");
    return *t;
  }
};

// --- The test tower -------------------------------------------------------------

/// The piece of a test tier that lies under the ball.
enum class Under { Wall, Obstacle, Boost, Breakable, Gap };

/// How far the test tier's pieces are turned from yaw 0: an unturned test tier
/// (the fresh start tier of a revive) has the middle of its wall under the
/// ball, never the edge between two pieces.
inline constexpr float kTestTierTurn = 150;

/// A tier's yaw that puts `kind` under the ball. Each piece of the test tier
/// covers 60° of yaw; the ball sits at yaw 180 of an unturned tier (its −x side).
inline float YawFor(Under kind) {
  switch (kind) {
    case Under::Wall: return 180 - 30 - kTestTierTurn;
    case Under::Obstacle: return 180 - 90 - kTestTierTurn;
    case Under::Boost: return 180 - 150 - kTestTierTurn;
    case Under::Breakable: return 180 - 210 - kTestTierTurn;
    case Under::Gap: return 180 - 300 - kTestTierTurn;
  }
  return 0;
}

/// One tier with a wall, an obstacle, a boost and a breakable piece of 60°
/// each, and a gap of 120°.
inline json TestTier(const json& obstacleMotion = nullptr) {
  const float t = kTestTierTurn;
  json obstacle = {{"kind", "obstacle"}, {"from", t + 60}, {"sweep", 60}};
  if (!obstacleMotion.is_null()) obstacle["motion"] = obstacleMotion;
  return {{"name", "test_tier"},
          {"pieces",
           {{{"kind", "wall"}, {"from", t}, {"sweep", 60}},
            obstacle,
            {{"kind", "boost"}, {"from", t + 120}, {"sweep", 60}},
            {{"kind", "breakable"}, {"from", t + 180}, {"sweep", 60}},
            {{"kind", "gap"}, {"from", t + 240}, {"sweep", 120}}}}};
}

/// Content edit: every level is `tiers` test tiers, and let-go mode is set as asked.
inline std::function<void(const ContentCopy&)> TestTower(int tiers, bool letGo = false,
                                                         const json& obstacleMotion = nullptr) {
  return [=](const ContentCopy& c) {
    c.Edit("tiers.json", [&](json& groups) {
      for (auto& [kind, list] : groups.items()) {
        if (list.is_array()) list = json::array({TestTier(obstacleMotion)});  // not the spacing
      }
    });
    c.Edit("levels.json", [&](json& levels) {
      json path = json::array({"Start"});
      for (int i = 1; i < tiers; ++i) path.push_back("Easy");
      for (json& level : levels["levels"]) level["GyrelPath"] = path;
    });
    c.EditComponent("TimeControl", "TimeSlow", [&](json& t) { t["letGoSlowEnabled"] = letGo; });
  };
}

/// Options for a game on the test tower.
inline GameOptions TowerGame(int tiers, bool letGo = false, const json& obstacleMotion = nullptr) {
  GameOptions o;
  o.editContent = TestTower(tiers, letGo, obstacleMotion);
  return o;
}

/// Turns the tiers of the current tower so the given pieces lie under the
/// ball, top to bottom; tiers past the list get their gap there.
inline void Arrange(Game& game, const std::vector<Under>& kinds) {
  auto& tiers = game.controller()._gyrelList;
  for (size_t i = 0; i < tiers.size(); ++i) {
    const Under k = i < kinds.size() ? kinds[i] : Under::Gap;
    tiers[i]->transform().SetLocalRotation(engine::math::Euler(0, YawFor(k), 0));
  }
}

/// The height of tier `i`'s top surface.
inline float TierTop(Game& game, size_t i) { return game.controller()._gyrelList[i]->transform().position().y; }

/// True when two rotations turn the same way (q and −q are one rotation).
inline ::testing::AssertionResult SameRotation(const engine::Quaternion& a, const engine::Quaternion& b,
                                               float eps = 1e-5f) {
  const float d = std::abs(glm::dot(glm::normalize(a), glm::normalize(b)));
  if (d >= 1.0f - eps) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "rotations differ (|dot| = " << d << ")";
}

/// Calls `onStep` every physics step, in the physics-step order `order`
/// (the ball's is order::kBall, so a lower order runs before it).
class StepProbe final : public engine::ComponentT<StepProbe> {
 public:
  static constexpr const char* kTypeName = "StepProbe";
  // The scene places a component in its phases when it is added, so the
  // order is fixed at construction.
  explicit StepProbe(int order = 0) : order(order) {}
  StepProbe(const StepProbe&) = default;
  int order = 0;
  std::function<void()> onStep;
  uint32_t Phases() const override { return engine::kPhaseFixedUpdate; }
  int Order() const override { return order; }
  void FixedUpdate() override {
    if (onStep) onStep();
  }
};

/// Holds the time scale at `s` for the next 100 real seconds: a timed
/// slow-down towards `s` from `s` leaves the smoothed scale exactly where it
/// is, frame after frame, without pausing the game.
inline void HoldTimeScale(Game& game, float s) {
  game.timeSlow().SlowDownTimeFor(100, s);
  game.time().SetTimeScale(s);
}

// --- The thumb ------------------------------------------------------------------

/// Input for one frame: the pointer goes down at (x, y) pixels.
inline std::function<void(engine::Input&)> Press(float x, float y) {
  return [=](engine::Input& in) { in.PointerPress({x, y, 0}); };
}
/// Input for one frame: the held pointer moves to (x, y).
inline std::function<void(engine::Input&)> DragTo(float x, float y) {
  return [=](engine::Input& in) { in.PointerMove({x, y, 0}); };
}
/// Input for one frame: the pointer goes up at (x, y).
inline std::function<void(engine::Input&)> Release(float x, float y) {
  return [=](engine::Input& in) { in.PointerRelease({x, y, 0}); };
}
/// Input for one frame: a key goes down.
inline std::function<void(engine::Input&)> KeyDown(engine::Key key) {
  return [=](engine::Input& in) { in.KeyPress(key); };
}

/// Adds a probe on an object of its own.
inline StepProbe& AddStepProbe(Game& game, int order, std::function<void()> onStep) {
  engine::Object& o = game.scene().CreateObject("StepProbe" + std::to_string(order));
  auto& probe = o.AddComponent<StepProbe>(order);
  probe.onStep = std::move(onStep);
  return probe;
}

}  // namespace gyrel::play
