#pragma once
// One running game: the scene with its services, the content, the frame
// loop. The program drives it frame by frame, and so do the end-to-end tests.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/FrameLoop.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/io/PosixFileSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "gyrel/content/GameContent.h"
#include "gyrel/sounds/SoundBank.h"
#include "gyrel/view/game/ProgressStore.h"
#include "sdk/ads/AdNetwork.h"
#include "sdk/social/SocialSdk.h"

namespace gyrel::app {

/// Where a session takes its content and keeps its saves.
struct SessionConfig {
  std::string contentDir;
  /// An existing folder for the save file.
  std::string saveFolder;
  std::optional<uint32_t> seed;
  /// Real seconds per frame.
  float frameTime = 1.0f / 60.0f;
  /// Render the mixed sound to this WAV file (loopback device); empty: none.
  std::string audioOut;
  /// Play sound on the machine's audio device (window runs); else silent.
  bool audioDevice = false;
  /// Overrides of the scene's authored switches (start level, test mode).
  std::optional<int> startLevel;
  bool testMode = false;
  /// Developer keys: F9 moves the ball to just above the end object.
  bool debugKeys = false;
  /// Who closes the ads: "player" (a window run's default), "watch" (a
  /// headless run's default: every ad seen to its end), "skip" (closed as
  /// soon as it can be), "none" (the ad network fills nothing).
  std::string ads = "watch";
  /// Settings files read over the content folder's settings.json, in order.
  std::vector<std::string> settingsFiles;
};

/// The layers of the game's physics: tier pieces, debris, the ball.
namespace layers {
inline constexpr int kWall = 8;
inline constexpr int kDebris = 9;
inline constexpr int kBall = 10;
}  // namespace layers

/// A game scene loaded from content and run by frames.
class GameSession {
 public:
  explicit GameSession(SessionConfig config);
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  /// Opens the sound output as configured; false with `error` when the
  /// requested WAV output cannot be made. Call before Load.
  bool OpenAudio(std::string* error);
  /// Saves are written on a thread of their own from now on (window runs:
  /// no frame waits for the disk); their outcomes reach the game in a later
  /// frame.
  void WriteSavesInBackground() { _store.WriteInBackground(_mainThread); }
  /// Waits for the saves still being written and hands their outcomes to
  /// the game (call at the end, before the last trace lines).
  void FinishSaves() {
    _store.Flush();
    _mainThread.Drain();
  }
  /// The window went to the background (true: minimised or out of focus) or
  /// came back. Away, the sound is silenced and the game hears the
  /// application pause (a run in play pauses); back, the sound returns and
  /// the game hears the application resume.
  void SetInBackground(bool away);
  bool inBackground() const { return _inBackground; }
  /// Whether a run is in play: the ball plays and the game is not paused.
  bool RunInPlay() const;
  /// Finishes the WAV output (if any); false with `error` when it fails.
  bool CloseAudio(std::string* error);
  /// Reads the content; throws engine::ContentError for bad content.
  void Load();
  /// Loads the game scene if it was asked for (once per process); the next
  /// frame does it otherwise. Touches no window or GL, so it may run on a
  /// loading thread before the first frame.
  void LoadRequestedScene();
  /// Runs one frame; `feedInput` (if any) feeds this frame's pointer and keys.
  /// Loads the game scene when it was asked for (once per process).
  void RunFrame(const std::function<void(engine::Input&)>& feedInput = {});
  /// The first half of RunFrame: loads the game scene if asked for, then
  /// starts this frame's input and feeds it.
  void PrepareFrame(const std::function<void(engine::Input&)>& feedInput = {});
  /// The second half: runs the frame and renders its sound.
  void StepFrame();

  engine::Scene& scene() { return *_scene; }
  engine::PhysicsWorld& physics() { return *_physics; }
  /// The ad network the game's ads come from.
  sdk::ads::AdNetwork& adNetwork() { return _adNetwork; }
  engine::AudioSystem* audio() { return _audio.get(); }
  engine::Input& input() { return _input; }
  GameContent& content() { return _content; }
  ProgressStore& store() { return _store; }
  const SessionConfig& config() const { return _config; }
  /// The frame loop (a window run gives it its render step).
  engine::FrameLoop& loop() { return *_loop; }
  /// Real seconds of the next frames (a window measures them).
  void SetFrameTime(float seconds) { _config.frameTime = seconds; }
  bool gameLoaded() const { return _gameLoaded; }

  /// The first component of type T under the game scene's roots, taken in
  /// the scene file's order; nullptr before the game scene is loaded.
  template <class T>
  T* Find() const {
    for (const std::string& root : _content.sceneRoots) {
      if (engine::Object* o = _scene->Find(root)) {
        if (T* t = o->GetComponentInChildren<T>(true)) return t;
      }
    }
    return nullptr;
  }

 private:
  void ConfigureAds();

  SessionConfig _config;
  engine::PosixFileSystem _files;
  // Sound and physics outlive the scene, whose objects hold sources and bodies.
  SoundBank _sounds;
  // The ad network outlives the scene, whose ad service holds its ads.
  sdk::ads::AdNetwork _adNetwork;
  std::unique_ptr<engine::AudioSystem> _audio;
  std::unique_ptr<engine::PhysicsWorld> _physics;
  std::unique_ptr<engine::Scene> _scene;
  engine::MainThreadQueue _mainThread;
  sdk::SocialSdk _social;
  engine::Input _input;
  ProgressStore _store;
  engine::ComponentRegistry _registry;
  GameContent _content;
  std::unique_ptr<engine::FrameLoop> _loop;
  long _framesPrepared = 0;
  bool _gameLoaded = false;
  bool _inBackground = false;
};

}  // namespace gyrel::app
