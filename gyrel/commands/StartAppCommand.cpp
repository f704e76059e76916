/*
 * Runs the start-up in two parts. Execute goes straight through ConfigureApp, which ends by
 * handing OnSuccess to the remote config handler; FirebaseService is started only from that
 * callback. Inject must have filled the pointers first. Each service step is traced just before it
 * runs, so the last startup event shows how far a start got.
 */
#include "gyrel/commands/StartAppCommand.h"

#include "engine/app/Application.h"
#include "engine/app/Trace.h"
#include "engine/wiring/Injector.h"
#include "gyrel/admob/AdmobService.h"
#include "gyrel/remoteconfig/FirebaseRemoteConfigHandler.h"
#include "gyrel/root/AdmobConfig.h"
#include "gyrel/root/GameRoot.h"
#include "gyrel/root/GameSettings.h"
#include "gyrel/service/firebase/IFirebaseService.h"
#include "gyrel/service/localpush/ILocalPushService.h"
#include "gyrel/service/onesignal/IOneSignalService.h"
#include "gyrel/signals/RemoteConfigSuccessSignal.h"

namespace gyrel {

namespace {
void Step(const char* step) {
  engine::Trace::Get().Emit("startup", [&] { return engine::Trace::Fields{{"step", step}}; });
}
}  // namespace

void StartAppCommand::Inject(engine::Injector& injector) {
  admobService = &injector.Get<AdmobService>();
  FirebaseRemoteService = &injector.Get<FirebaseRemoteConfigHandler>();
  OneSignalService = &injector.Get<IOneSignalService>();
  FirebaseService = &injector.Get<IFirebaseService>();
  LocalPushService = &injector.Get<ILocalPushService>();
  remoteConfigSuccessSignal = &injector.Get<RemoteConfigSuccessSignal>();
}

void StartAppCommand::Execute() {
  Step("StartAppCommand.Execute");
  ConfigureApp();
}

void StartAppCommand::ConfigureApp() {
  engine::Application::SetTargetFrameRate(60);
  engine::Application::SetSleepTimeout(engine::Application::kNeverSleep);
  Step("ConfigureApp: frame rate 60, never sleep");
  Step("OneSignalService.Init");
  OneSignalService->Init();
  Step("LocalPushService.Init");
  LocalPushService->Init();
  Step("AdmobService.Init");
  admobService->Init();

  // Read from the same config object that AdmobService.Init uses, so it must be set before this
  // command runs.
  const AdmobConfig& c = *GameRoot::Instance()->AdmobConfig;
  RemoteDefaults defaults;
  // The braces reject a narrowing conversion at compile time. The three periods below are passed
  // in the config's own type instead.
  defaults.emplace_back("bannerRequestAttempts", int32_t{c.bannerRequestAttempts});
  defaults.emplace_back("interRequestAttempts", int32_t{c.interRequestAttempts});
  defaults.emplace_back("videoRequestAttempts", int32_t{c.videoRequestAttempts});
  defaults.emplace_back("bannerRequestPeriod", c.bannerRequestPeriod);
  defaults.emplace_back("interRequestPeriod", c.interRequestPeriod);
  defaults.emplace_back("videoRequestPeriod", c.videoRequestPeriod);
  defaults.emplace_back("deathCountBeforeInterstitial", int32_t{c.deathCountBeforeInterstitial});
  defaults.emplace_back("timeBetweenDeathInterstitials", int32_t{c.timeBetweenDeathInterstitials});
  defaults.emplace_back("timeBetweenLevelInterstitials", int32_t{c.timeBetweenLevelInterstitials});
  defaults.emplace_back("bannerOn", int32_t{c.bannerOn});
  // Settings may be absent, and the client then keeps the options it has. They are set before
  // Initialize so that it already runs with them.
  if (const GameSettings* settings = GameRoot::Instance()->Settings) {
    FirebaseRemoteService->client().SetOptions({settings->remoteConfigUrl, settings->remoteConfigTimeoutSeconds});
  }
  Step("FirebaseRemoteConfigHandler.Initialize");
  // The callback captures this, so the command must still exist whenever it is called.
  FirebaseRemoteService->Initialize(defaults, [this] { OnSuccess(); }, nullptr);
}

void StartAppCommand::OnSuccess() {
  Step("StartAppCommand.OnSuccess");
  // Sent before FirebaseService.Init, so listeners must not rely on that service being started.
  remoteConfigSuccessSignal->Dispatch();
  Step("FirebaseService.Init");
  FirebaseService->Init();
}

}  // namespace gyrel
