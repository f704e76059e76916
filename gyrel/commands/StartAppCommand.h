#pragma once
// Configures the application and starts the platform services in their
// fixed order, then the remote settings with the ten pacing defaults.

#include "engine/wiring/Command.h"

namespace engine {
class Injector;
}

namespace gyrel {

class AdmobService;
class FirebaseRemoteConfigHandler;
class IOneSignalService;
class IFirebaseService;
class ILocalPushService;
class RemoteConfigSuccessSignal;

/// Runs once, when StartAppSignal is first dispatched.
class StartAppCommand : public engine::Command {
 public:
  void Inject(engine::Injector& injector);
  void Execute() override;
  const char* Name() const override { return "StartAppCommand"; }

  AdmobService* admobService = nullptr;
  FirebaseRemoteConfigHandler* FirebaseRemoteService = nullptr;
  IOneSignalService* OneSignalService = nullptr;
  IFirebaseService* FirebaseService = nullptr;
  ILocalPushService* LocalPushService = nullptr;
  RemoteConfigSuccessSignal* remoteConfigSuccessSignal = nullptr;

 private:
  void ConfigureApp();
  void OnSuccess();
};

}  // namespace gyrel
