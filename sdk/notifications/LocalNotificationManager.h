#pragma once
// Stands where a phone's local-notification manager would. Its schedule
// lives in <save folder>/notifications.json, so a reminder outlives the run;
// a due notification is shown through the desktop's notification service
// (libnotify over the session bus). At quit, a reminder still pending is
// handed to a transient user timer where the desktop has a user service
// manager (systemd-run --user with notify-send); otherwise it stays in the
// schedule file, where the next start-up finds it.

#include <chrono>
#include <string>
#include <vector>

namespace sdk {

class LocalNotificationManager {
 public:
  using Clock = std::chrono::system_clock;
  struct InitOptions {
    bool handleReceivedNotifications = true;
    int firstNotificationId = 0;
    bool incrementalIds = false;
  };
  struct Scheduled {
    int id = 0;
    std::string title, text;
    Clock::time_point due;
    int badge = -1;
    /// The user timer it was handed to at an earlier quit (empty: none).
    std::string timerUnit;
  };

  explicit LocalNotificationManager(std::string saveFolder);
  ~LocalNotificationManager();
  LocalNotificationManager(const LocalNotificationManager&) = delete;
  LocalNotificationManager& operator=(const LocalNotificationManager&) = delete;

  /// Connects to the desktop's notification service and reads the schedule;
  /// false when no service answers (the manager then stays uninitialised).
  bool Initialize(const InitOptions& options);
  bool initialized() const { return _initialized; }
  void SetBadgeNumber(int n);
  int badgeNumber() const { return _badge; }
  /// Removes every scheduled notification, also ones handed to a user timer.
  void CancelAllNotifications();
  /// Removes the notification with `id` (nothing when there is none).
  void CancelNotification(int id);
  /// Schedules a notification (no user data, the default profile, no buttons).
  void ScheduleNotification(Clock::time_point due, const std::string& title, const std::string& text, int id,
                            int badge);
  /// Shows the notifications due at `now` and takes them off the schedule.
  void ShowDue(Clock::time_point now);
  /// At quit: hands what is still pending to user timers where it can.
  void HandOverPending(Clock::time_point now);

  const std::vector<Scheduled>& scheduled() const { return _scheduled; }
  const std::string& schedulePath() const { return _path; }

 private:
  void Load();
  void Save() const;
  bool Show(const Scheduled& s);

  std::string _path;
  bool _initialized = false;
  bool _libnotifyStarted = false;
  int _badge = 0;
  std::vector<Scheduled> _scheduled;
};

/// Whether this session has a user service manager to take timers.
bool UserTimersAvailable();

}  // namespace sdk
