#pragma once
// The remote settings over the remote-configuration client: registers the
// in-app defaults, fetches the server's values, activates them and reports
// success, then answers typed reads of single keys.
//
// The client's continuations run on its worker thread; each is handed to
// the main thread before it goes on, so the activation, IsInitialized and
// both callbacks (the pacing settings, the signal listeners, analytics) run
// where the game runs.

#include <atomic>
#include <memory>

#include "gyrel/remoteconfig/IRemoteConfigHandler.h"
#include "sdk/remoteconfig/RemoteConfigClient.h"

namespace engine {
class MainThreadQueue;
}

namespace gyrel {

class FirebaseRemoteConfigHandler : public IRemoteConfigHandler {
 public:
  bool IsInitialized() const override { return _isInitialized; }
  void Initialize(const RemoteDefaults& defaults, std::function<void()> onInitializeSuccess,
                  std::function<void()> onInitializeFail) override;
  bool GetAsBool(const std::string& name) const override;
  std::string GetAsString(const std::string& name) const override;
  int32_t GetAsInt(const std::string& name) const override;
  double GetAsDouble(const std::string& name) const override;
  int64_t GetAsLong(const std::string& name) const override;
  float GetAsFloat(const std::string& name) const override;

  /// The client (its server address and timeout are set before Initialize).
  sdk::RemoteConfigClient& client() { return _client; }
  /// Where the continuations go; unset: the running scene's queue at
  /// Initialize (none at all: they run where the client calls them).
  void SetMainThread(engine::MainThreadQueue* queue) { _mainThread = queue; }

 private:
  void AttemptToInializeRemoteConfig(const RemoteDefaults& defaults, std::function<void()> onInitializeSuccess);
  void InitializeRemoteConfig(const RemoteDefaults& defaults, std::function<void()> continuation);
  /// Runs `fn` on the main thread (at once when no queue can be found).
  void OnMainThread(std::function<void()> fn);

  engine::MainThreadQueue* _mainThread = nullptr;
  // Work handed to the main thread runs only while the handler lives.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  sdk::RemoteConfigClient _client;
  std::atomic<bool> _isInitialized{false};
};

}  // namespace gyrel
