#pragma once
// Stands where a phone's social SDK would: initialise (with an
// on-initialised and an on-hide-app callback), the initialised query, and the
// app-activation report, which goes to the trace. The desktop has no social
// app that could cover the game, so the hide-app callback is reached only
// through HideApp, which a platform port (or a test) calls.

#include <functional>

namespace sdk {

class SocialSdk {
 public:
  using InitDelegate = std::function<void()>;
  using HideUnityDelegate = std::function<void(bool isGameShown)>;

  /// The process's SDK, for a game run without its own (a game session
  /// gives its scene one, so each session starts it afresh).
  static SocialSdk& Get();

  bool IsInitialized() const { return _initialized; }
  /// Initialises (the desktop at once) and calls `onInitComplete`.
  void Init(InitDelegate onInitComplete, HideUnityDelegate onHideUnity);
  /// Reports that the app was activated.
  void ActivateApp();
  /// The SDK covers (false) or uncovers (true) the game.
  void HideApp(bool isGameShown);

  /// Tests: make the next Init fail.
  bool failNextInit = false;
  int activations = 0;
  int initCalls = 0;

 private:
  bool _initialized = false;
  HideUnityDelegate _onHide;
};

}  // namespace sdk
