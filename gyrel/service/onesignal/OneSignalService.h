#pragma once
// Starts the push client and leaves all handling to it.

#include "gyrel/service/onesignal/IOneSignalService.h"
#include "sdk/notifications/PushClient.h"

namespace gyrel {

class OneSignalService : public IOneSignalService {
 public:
  void Init() override;
  sdk::PushClient& client() { return _client; }

 private:
  // Received and opened notifications, permission and subscription changes
  // are the client's business: the handlers do nothing.
  static void HandleNotificationReceived(const std::string&) {}
  static void HandleNotificationOpened(const std::string&) {}
  static void OneSignal_permissionObserver() {}
  static void OneSignal_subscriptionObserver() {}
  static void OneSignal_emailSubscriptionObserver() {}

  sdk::PushClient _client;
};

}  // namespace gyrel
