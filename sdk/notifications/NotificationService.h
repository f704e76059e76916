#pragma once
// The machine's notification service as the local notification manager
// uses it: libnotify on the desktop; in the browser build there is none, so
// the manager's start reports the service unavailable and reminders stay off.

#include <string>

namespace sdk {

/// Connects to the service under the application's name; false when it cannot.
bool ConnectNotificationService(const char* appName);
/// Drops the connection, so a later manager connects afresh.
void DisconnectNotificationService();
/// Whether a service answers; `description` receives its name and version.
bool NotificationServiceAnswers(std::string& description);
/// Shows one notification now; false with `error` set when it was not shown.
bool ShowNotification(const std::string& title, const std::string& text, std::string& error);

}  // namespace sdk
