#pragma once
// Application services the game asks for: frame rate, screen sleep, the data
// folder, opening a web address, loading a scene, quitting, the editor query.

#include <functional>
#include <string>

namespace engine {

/// Platform hooks behind the application services; the backend fills them.
struct ApplicationHooks {
  /// Opens a web address in the system browser; false when it could not.
  std::function<bool(const std::string& url)> openUrl;
};

/// Process-wide application state and services.
class Application {
 public:
  /// The engine's "never sleep" screen timeout value.
  static constexpr int kNeverSleep = -1;

  static int targetFrameRate() { return State().targetFrameRate; }
  static void SetTargetFrameRate(int fps) { State().targetFrameRate = fps; }
  static int sleepTimeout() { return State().sleepTimeout; }
  static void SetSleepTimeout(int t) { State().sleepTimeout = t; }
  /// Running inside the editor: false in every real run; tests may set it.
  static bool isEditor() { return State().isEditor; }
  static void SetIsEditor(bool v) { State().isEditor = v; }
  /// The folder for saved progress.
  static const std::string& persistentDataPath() { return State().dataPath; }
  static void SetPersistentDataPath(std::string p) { State().dataPath = std::move(p); }
  /// Opens a web address through the backend (never through a shell).
  static bool OpenURL(const std::string& url);
  /// Asks the run loop to load the scene with this build index.
  static void RequestLoadScene(int buildIndex) { State().requestedScene = buildIndex; }
  /// The scene asked for since the last call, or −1.
  static int TakeRequestedScene() { int s = State().requestedScene; State().requestedScene = -1; return s; }
  /// Asks the run loop to quit after this frame.
  static void Quit() { State().quitRequested = true; }
  static bool quitRequested() { return State().quitRequested; }
  /// Installs the backend's hooks.
  static void SetHooks(ApplicationHooks hooks) { State().hooks = std::move(hooks); }
  /// Back to the start-up state (tests).
  static void Reset() { State() = {}; }

 private:
  struct Data {
    int targetFrameRate = -1;
    int sleepTimeout = 0;
    bool isEditor = false;
    bool quitRequested = false;
    int requestedScene = -1;
    std::string dataPath;
    ApplicationHooks hooks;
  };
  static Data& State();
};

}  // namespace engine
