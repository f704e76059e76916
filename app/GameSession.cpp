#include "app/GameSession.h"

#include <spdlog/spdlog.h>

#include "engine/app/Application.h"
#include "engine/app/Trace.h"

namespace gyrel::app {

namespace {
// The scene with build index 1.
constexpr int kGameSceneIndex = 1;
}  // namespace

GameSession::GameSession(SessionConfig config)
    : _config(std::move(config)),
      _scene(std::make_unique<engine::Scene>()),
      _store(_files, _config.saveFolder) {
  if (_config.seed) _scene->random().Seed(*_config.seed);
  engine::Application::SetPersistentDataPath(_config.saveFolder);
  _scene->SetService(&_mainThread);
  _scene->SetService(&_input);
  _scene->SetService(&_store);
  RegisterGameComponents(_registry);
  _loop = std::make_unique<engine::FrameLoop>(*_scene, _mainThread);
}

GameSession::~GameSession() {
  if (engine::Trace::Get().enabled()) engine::Trace::Get().SetClock(nullptr);
  _scene.reset();
}

void GameSession::Load() {
  LoadGameContent(_config.contentDir, _files, *_scene, _registry, _content);
  engine::Trace::Get().Emit("content_loaded", {{"levels", _content.levels.Levels.size()},
                                               {"startTiers", _content.tiers.StartGroup.size()}});
  // Scene 0 is the boot splash, whose end asks for the game scene. Headless
  // runs have no splash to show and ask for the game at once.
  engine::Application::RequestLoadScene(kGameSceneIndex);
}

void GameSession::RunFrame(const std::function<void(engine::Input&)>& feedInput) {
  const int requested = engine::Application::TakeRequestedScene();
  if (requested == kGameSceneIndex) {
    if (_gameLoaded) {
      // The game scene loads once per process: a second load would wire the
      // ad service's handlers twice.
      spdlog::warn("[app] the game scene is already loaded; a second load is ignored");
    } else {
      LoadGameScene(_config.contentDir, _files, *_scene, _registry, _content);
      _gameLoaded = true;
    }
  }
  _input.BeginFrame();
  if (feedInput) feedInput(_input);
  _loop->RunFrame(_config.frameTime);
}

}  // namespace gyrel::app
