#pragma once
// Local notifications over the local-notification manager; every call does
// nothing when the manager could not start.

#include <memory>

#include "gyrel/service/localpush/ILocalPushService.h"
#include "sdk/notifications/LocalNotificationManager.h"

namespace gyrel {

class LocalPushService : public ILocalPushService {
 public:
  void Init() override;
  void ScheduleLocalNotification(DateTime triggerDateTime, const std::string& title, const std::string& message,
                                 int id) override;
  void CancelNotification(int id) override;
  void ShowDue() override;
  void KeepPendingAfterQuit() override;

  /// The manager (made at Init, in the save folder of that moment).
  sdk::LocalNotificationManager* manager() { return _manager.get(); }

 private:
  bool Ready() const { return _manager && _manager->initialized(); }
  std::unique_ptr<sdk::LocalNotificationManager> _manager;
};

}  // namespace gyrel
