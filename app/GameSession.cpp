#include "app/GameSession.h"

#include <spdlog/spdlog.h>

#include "engine/app/Application.h"
#include "engine/app/Trace.h"
#include "engine/physics/MeshCollider.h"
#include "gyrel/view/ball/BallController.h"
#include "gyrel/view/game/GameController.h"
#include "gyrel/view/ui/AdScreen.h"

namespace gyrel::app {

namespace {
// The scene with build index 1.
constexpr int kGameSceneIndex = 1;
#ifdef __EMSCRIPTEN__
// The browser's first frame does not wait for the sounds (nothing can sound
// before the player's first touch unlocks the page's audio): one clip is
// made in each frame after it.
constexpr SoundBank::Making kSoundMaking = SoundBank::Making::OneAtATime;
// Nor for the page's audio context (tens of milliseconds to make): the
// sound device opens in the frame after the first.
constexpr bool kDeviceAfterFirstFrame = true;
// Nor for the collision shapes of the tier templates: a tower's pieces work
// theirs out as they join the world, and the rest come a few a frame after.
constexpr bool kTemplateShapesAfterFirstFrame = true;
constexpr size_t kTemplateShapesPerFrame = 16;
#else
constexpr bool kTemplateShapesAfterFirstFrame = false;
constexpr size_t kTemplateShapesPerFrame = 0;
constexpr bool kDeviceAfterFirstFrame = false;
constexpr SoundBank::Making kSoundMaking = SoundBank::Making::Now;
#endif
}  // namespace

GameSession::GameSession(SessionConfig config)
    : _config(std::move(config)),
      _sounds(kSoundMaking),
      _physics(std::make_unique<engine::PhysicsWorld>()),
      _scene(std::make_unique<engine::Scene>()),
      _store(_files, _config.saveFolder) {
  if (_config.seed) _scene->random().Seed(*_config.seed);
  engine::Application::SetPersistentDataPath(_config.saveFolder);
  _scene->SetService(&_mainThread);
  _scene->SetService(&_social);
  _scene->SetService(&_input);
  _scene->SetService(&_store);
  _scene->SetService(_physics.get());
  _scene->SetService<sdk::ads::IAdNetwork>(&_adNetwork);
  _scene->SetService<sdk::ads::AdNetwork>(&_adNetwork);
  // Debris never touches the ball, nor anything else: it only flies apart,
  // shrinks and goes (colliding fragments would cost milliseconds a step).
  for (int layer = 0; layer < 32; ++layer) _physics->SetLayersCollide(layers::kDebris, layer, false);
  engine::MeshCollider::DeferTemplateShapes(kTemplateShapesAfterFirstFrame);
  RegisterGameComponents(_registry);
  _loop = std::make_unique<engine::FrameLoop>(*_scene, _mainThread);
  _loop->SetPhysics(_physics.get());
}

bool GameSession::OpenAudio(std::string* error) {
  if (!_config.audioOut.empty()) {
    _audio = engine::AudioSystem::OpenLoopbackToWav(_config.audioOut, 48000, error);
    if (!_audio) return false;
  } else if (_config.audioDevice) {
    _audio = kDeviceAfterFirstFrame ? engine::AudioSystem::OpenDeferred() : engine::AudioSystem::OpenDefault();
  } else {
    _audio = engine::AudioSystem::CreateSilent();
  }
  // Everything the game plays goes through the one group that exposes "vol".
  _audio->CreateMixer("Master");
  _sounds.RegisterWith(*_audio);
  _scene->SetService(_audio.get());
  return true;
}

bool GameSession::CloseAudio(std::string* error) {
  if (!_audio || _config.audioOut.empty()) return true;
  return _audio->FinishWav(error);
}

GameSession::~GameSession() {
  if (engine::Trace::Get().enabled()) engine::Trace::Get().SetClock(nullptr);
  _scene.reset();
  _physics.reset();
  _audio.reset();
}

void GameSession::Load() {
  if (!_audio) OpenAudio(nullptr);
  _content.settingsOverrides = _config.settingsFiles;
  LoadGameContent(_config.contentDir, _files, *_scene, _registry, _content);
  ConfigureAds();
  engine::Trace::Get().Emit("content_loaded", [&] {
    return engine::Trace::Fields{{"levels", _content.levels.Levels.size()},
                                 {"startTiers", _content.tiers.StartGroup.size()}};
  });
  // Scene 0 is the boot splash, whose end asks for the game scene. Headless
  // runs have no splash to show and ask for the game at once.
  engine::Application::RequestLoadScene(kGameSceneIndex);
}

void GameSession::LoadRequestedScene() {
  const int requested = engine::Application::TakeRequestedScene();
  if (requested != kGameSceneIndex) return;
  if (_gameLoaded) {
    // The game scene loads once per process: a second load would wire the
    // ad service's handlers twice.
    spdlog::warn("[app] the game scene is already loaded; a second load is ignored");
    return;
  }
  LoadGameScene(_config.contentDir, _files, *_scene, _registry, _content);
  _gameLoaded = true;
  // The command line's switches win over the scene's authored ones.
  if (auto* game = Find<GameController>()) {
    if (_config.startLevel) {
      game->overrideStartLevel = true;
      game->startLevel = *_config.startLevel;
    }
    if (_config.testMode) game->testGyrel = true;
  }
  if (auto* screen = Find<AdScreen>()) {
    AdScreen::Viewer viewer = AdScreen::Viewer::Player;
    if (AdScreen::ParseViewer(_config.ads, viewer)) screen->viewer = viewer;
  }
}

void GameSession::ConfigureAds() {
  sdk::ads::AdNetworkSettings settings = _content.admob.network;
  // A seeded run fills its ads the same way every time.
  if (settings.seed == 0 && _config.seed) settings.seed = *_config.seed;
  if (_config.ads == "none") settings.fillRate = 0;
  _adNetwork.Configure(settings);
}

void GameSession::RunFrame(const std::function<void(engine::Input&)>& feedInput) {
  PrepareFrame(feedInput);
  StepFrame();
}

void GameSession::PrepareFrame(const std::function<void(engine::Input&)>& feedInput) {
  // The sound device, then the clips still to make, one a frame, come after
  // the first frame has been shown.
  if (_framesPrepared++ > 0) {
    if (!(_audio && _audio->OpenDeferredDevice())) _sounds.MakeNext(_audio.get());
    if (kTemplateShapesPerFrame > 0) engine::MeshCollider::PrepareDeferredShapes(kTemplateShapesPerFrame);
  }
  LoadRequestedScene();
  _input.BeginFrame();
  if (feedInput) feedInput(_input);
  if (_config.debugKeys && _input.GetKeyDown(engine::Key::F9)) {
    if (auto* game = Find<GameController>()) game->ToEndCollider();
  }
}

void GameSession::SetInBackground(bool away) {
  if (away == _inBackground) return;
  _inBackground = away;
  engine::Trace::Get().Emit("background", [&] { return engine::Trace::Fields{{"away", away}}; });
  if (_audio) _audio->SetMuted(away);
  _scene->SendApplicationPause(away);
}

bool GameSession::RunInPlay() const {
  const GameController* game = Find<GameController>();
  return game && game->_ball && game->_ball->IsGamePlaying() && !game->gamePaused;
}

void GameSession::StepFrame() {
  _loop->RunFrame(_config.frameTime);
  // The sound of this frame, so a rendered WAV lines up with the frames.
  if (_audio) _audio->RenderFrame(_config.frameTime);
}

}  // namespace gyrel::app
