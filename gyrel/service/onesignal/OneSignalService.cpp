/*
 * Configures and starts the push client in one pass, then attaches observers that do nothing. The
 * app id comes from the game root's settings.
 */
#include "gyrel/service/onesignal/OneSignalService.h"

#include "gyrel/root/GameRoot.h"
#include "gyrel/root/GameSettings.h"
#include "gyrel/service/StandIn.h"

namespace gyrel {

void OneSignalService::Init() {
  using sdk::PushClient;
  _client.SetLogLevel(PushClient::LogLevel::Verbose, PushClient::LogLevel::None);
  std::string appId;
  // Without a root or its settings the id stays empty, and the client is started all the same.
  if (GameRoot* root = GameRoot::Instance(); root && root->Settings) appId = root->Settings->pushAppId;
  _client.StartInit(appId, "")
      .HandleNotificationReceived(HandleNotificationReceived)
      .HandleNotificationOpened(HandleNotificationOpened)
      .EndInit();
  _client.SetLocationShared(false);
  _client.SetInFocusDisplaying(PushClient::InFocusDisplay::Notification);
  _client.AddPermissionObserver(OneSignal_permissionObserver);
  _client.AddSubscriptionObserver(OneSignal_subscriptionObserver);
  _client.AddEmailSubscriptionObserver(OneSignal_emailSubscriptionObserver);
  // Records whether an id was set, not the id itself, which keeps it out of the trace.
  RecordServiceCall("OneSignalService", "Init", {{"appIdSet", !appId.empty()}});
}

}  // namespace gyrel
