#pragma once
// Desktop stand-in for the remote-configuration handler. There is no remote
// server on the desktop: the dependency check passes, the fetch fails at once
// (as without a network), and activation leaves the registered defaults in
// force, which leads to the success path as a failed fetch does on a phone.
// The success is handed to the main thread before its callback runs.

#include <map>

#include "gyrel/remoteconfig/IRemoteConfigHandler.h"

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

  /// Tests: pretend the services it depends on are missing.
  bool dependenciesAvailable = true;
  /// Tests: values the "server" sends (applied at activation).
  std::map<std::string, RemoteValue> remoteValues;

 private:
  void Activate(const RemoteDefaults& defaults);
  std::map<std::string, RemoteValue> _active;
  bool _isInitialized = false;
};

}  // namespace gyrel
