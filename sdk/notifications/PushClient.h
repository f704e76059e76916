#pragma once
// Stands where a phone's push-notification client would. The desktop has no
// push channel, so the client records what the game set (log levels, the
// application id, handlers, location sharing, in-focus display, observers)
// and reports its start in the debug log; nothing is ever received.

#include <functional>
#include <string>

namespace sdk {

class PushClient {
 public:
  enum class LogLevel { None, Fatal, Error, Warn, Info, Debug, Verbose };
  /// How a notification that arrives in the foreground shows.
  enum class InFocusDisplay { None = 0, InAppAlert = 1, Notification = 2 };
  using NotificationHandler = std::function<void(const std::string& payload)>;
  using ChangeObserver = std::function<void()>;

  void SetLogLevel(LogLevel log, LogLevel visualAlerts) {
    logLevel = log;
    visualLogLevel = visualAlerts;
  }
  /// Starts the initialisation; EndInit finishes it.
  PushClient& StartInit(const std::string& appId, const std::string& senderProjectNumber);
  PushClient& HandleNotificationReceived(NotificationHandler h) {
    received = std::move(h);
    return *this;
  }
  PushClient& HandleNotificationOpened(NotificationHandler h) {
    opened = std::move(h);
    return *this;
  }
  void EndInit();
  void SetLocationShared(bool shared) { locationShared = shared; }
  void SetInFocusDisplaying(InFocusDisplay d) { inFocusDisplay = d; }
  void AddPermissionObserver(ChangeObserver o) { permissionObserver = std::move(o); }
  void AddSubscriptionObserver(ChangeObserver o) { subscriptionObserver = std::move(o); }
  void AddEmailSubscriptionObserver(ChangeObserver o) { emailSubscriptionObserver = std::move(o); }

  // What was set, for the debug log and tests.
  LogLevel logLevel = LogLevel::Warn, visualLogLevel = LogLevel::None;
  std::string appId, senderProjectNumber;
  bool initStarted = false, initialized = false;
  bool locationShared = true;
  InFocusDisplay inFocusDisplay = InFocusDisplay::InAppAlert;
  NotificationHandler received, opened;
  ChangeObserver permissionObserver, subscriptionObserver, emailSubscriptionObserver;
};

}  // namespace sdk
