/*
 * Ties one reminder, under id 1, to the application's pause and resume through the injected push
 * service. Pausing schedules it and resuming cancels it by that same id. Update and quit calls do
 * nothing until Inject has supplied the service.
 */
#include "gyrel/service/ApplicationPauseListener.h"

#include "engine/wiring/Injector.h"
#include "gyrel/service/localpush/ILocalPushService.h"

namespace gyrel {

void ApplicationPauseListener::Inject(engine::Injector& injector) { LocalPushService = &injector.Get<ILocalPushService>(); }

void ApplicationPauseListener::Update() {
  if (LocalPushService) LocalPushService->ShowDue();
}

void ApplicationPauseListener::OnApplicationQuit() {
  if (LocalPushService) LocalPushService->KeepPendingAfterQuit();
}

void ApplicationPauseListener::UpdateNotifications(bool pauseStatus) {
  if (!LocalPushService) return;
  if (pauseStatus) {
    ScheduleNotifications();
  } else {
    LocalPushService->CancelNotification(1);
  }
}

// Uses the service without a null test, so the caller must test first, as UpdateNotifications
// does. The delay is 24 hours: a pause at 18:00 UTC is due at 18:00 UTC the next day.
void ApplicationPauseListener::ScheduleNotifications() {
  const auto now = std::chrono::system_clock::now();
  LocalPushService->ScheduleLocalNotification(now + std::chrono::days(PushConstants::ONE_DAY), "Hey!",
                                              "Do you remember where you parked your ball last night?", 1);
}

}  // namespace gyrel
