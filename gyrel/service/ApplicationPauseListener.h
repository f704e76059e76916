#pragma once
// Schedules the one reminder when the application goes to the background
// (the window minimised) and cancels it when the application comes back.

#include "engine/core/Component.h"
#include "engine/wiring/View.h"

namespace gyrel {

class ILocalPushService;

/// The reminder's delay in days.
struct PushConstants {
  static constexpr int ONE_DAY = 1;
};

class ApplicationPauseListener : public engine::ComponentT<ApplicationPauseListener, engine::View> {
 public:
  static constexpr const char* kTypeName = "ApplicationPauseListener";

  ILocalPushService* LocalPushService = nullptr;

  void Inject(engine::Injector& injector) override;
  uint32_t Phases() const override { return engine::kPhaseUpdate; }
  /// Shows a notification that came due while the game runs.
  void Update() override;
  void OnApplicationPause(bool paused) override { UpdateNotifications(paused); }
  void OnApplicationQuit() override;

 private:
  void UpdateNotifications(bool pauseStatus);
  void ScheduleNotifications();
};

}  // namespace gyrel
