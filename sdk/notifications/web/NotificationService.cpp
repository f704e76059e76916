// The browser build has no notification service: a page cannot show a
// reminder once it is closed, so the manager's start fails and the game goes
// on without reminders.
#include "sdk/notifications/NotificationService.h"

namespace sdk {

bool ConnectNotificationService(const char* /*appName*/) { return false; }

void DisconnectNotificationService() {}

bool NotificationServiceAnswers(std::string& /*description*/) { return false; }

bool ShowNotification(const std::string& /*title*/, const std::string& /*text*/, std::string& error) {
  error = "the browser build has no notification service";
  return false;
}

}  // namespace sdk
