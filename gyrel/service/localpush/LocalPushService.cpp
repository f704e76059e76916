/*
 * Puts a readiness test in front of the notification manager and records starts, schedules and
 * cancels. Init creates the manager, and until it has initialised the other calls return without
 * effect or record. ShowDue and KeepPendingAfterQuit pass the current time, against which the
 * manager judges what is due.
 */
#include "gyrel/service/localpush/LocalPushService.h"

#include "engine/app/Application.h"
#include "gyrel/service/StandIn.h"

namespace gyrel {

void LocalPushService::Init() {
  _manager = std::make_unique<sdk::LocalNotificationManager>(engine::Application::persistentDataPath());
  const bool ok = _manager->Initialize({.handleReceivedNotifications = true, .firstNotificationId = 0,
                                        .incrementalIds = false});
  // Recorded before the early return, so a failed start shows in the trace too.
  RecordServiceCall("LocalPushService", "Init", {{"initialized", ok}});
  if (!ok) return;
  _manager->SetBadgeNumber(0);
  _manager->CancelAllNotifications();
}

void LocalPushService::CancelNotification(int id) {
  if (!Ready()) return;
  _manager->CancelNotification(id);
  RecordServiceCall("LocalPushService", "CancelNotification", {{"id", id}});
}

void LocalPushService::ScheduleLocalNotification(DateTime triggerDateTime, const std::string& title,
                                                 const std::string& message, int id) {
  if (!Ready()) return;
  // Clears the id first, so scheduling it again replaces the earlier notification.
  _manager->CancelNotification(id);
  _manager->ScheduleNotification(triggerDateTime, title, message, id, -1);
  // The due time is recorded in whole seconds since the epoch, the fraction cut off: 10.9 s
  // becomes 10.
  RecordServiceCall("LocalPushService", "ScheduleLocalNotification",
                    {{"id", id},
                     {"title", title},
                     {"due", std::chrono::duration_cast<std::chrono::seconds>(triggerDateTime.time_since_epoch()).count()}});
}

void LocalPushService::ShowDue() {
  if (Ready()) _manager->ShowDue(std::chrono::system_clock::now());
}

void LocalPushService::KeepPendingAfterQuit() {
  if (Ready()) _manager->HandOverPending(std::chrono::system_clock::now());
}

}  // namespace gyrel
