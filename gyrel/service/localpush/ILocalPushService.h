#pragma once

#include <chrono>
#include <string>

namespace gyrel {

/// The local notifications.
class ILocalPushService {
 public:
  using DateTime = std::chrono::system_clock::time_point;
  virtual ~ILocalPushService() = default;
  /// Starts the notification manager; clears the badge and what an earlier
  /// run left scheduled.
  virtual void Init() = 0;
  virtual void ScheduleLocalNotification(DateTime triggerDateTime, const std::string& title,
                                         const std::string& message, int id) = 0;
  virtual void CancelNotification(int id) = 0;
  /// Shows what has come due (each frame).
  virtual void ShowDue() = 0;
  /// The application quits: what is still pending is kept for later.
  virtual void KeepPendingAfterQuit() = 0;
};

}  // namespace gyrel
