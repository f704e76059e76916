// The desktop's notification service through libnotify.
#include "sdk/notifications/NotificationService.h"

#include <libnotify/notify.h>

namespace sdk {

bool ConnectNotificationService(const char* appName) { return notify_init(appName); }

void DisconnectNotificationService() { notify_uninit(); }

bool NotificationServiceAnswers(std::string& description) {
  char *name = nullptr, *vendor = nullptr, *version = nullptr, *spec = nullptr;
  const bool reached = notify_get_server_info(&name, &vendor, &version, &spec);
  if (reached) description = std::string(name ? name : "?") + " " + (version ? version : "");
  g_free(name);
  g_free(vendor);
  g_free(version);
  g_free(spec);
  return reached;
}

bool ShowNotification(const std::string& title, const std::string& text, std::string& error) {
  NotifyNotification* n = notify_notification_new(title.c_str(), text.c_str(), nullptr);
  GError* failure = nullptr;
  const bool shown = notify_notification_show(n, &failure);
  if (!shown) error = failure ? failure->message : "no reason given";
  if (failure) g_error_free(failure);
  g_object_unref(n);
  return shown;
}

}  // namespace sdk
