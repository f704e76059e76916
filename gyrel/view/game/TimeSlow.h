#pragma once
// Owns the global time scale's smooth changes: the short slow-down after a
// blast, the slow motion after a death, and the let-go slow motion while the
// finger is off the screen. Its own timing runs on real (unscaled) time.

#include "engine/core/Component.h"
#include "engine/wiring/View.h"
#include "gyrel/view/PhaseOrder.h"

namespace gyrel {

class GameController;

/// The time-scale controller.
class TimeSlow : public engine::ComponentT<TimeSlow, engine::View> {
 public:
  static constexpr const char* kTypeName = "TimeSlow";

  float lerpSpeed = 2;
  bool letGoSlowEnabled = false;
  float letGoTimeScale = 0.25f;
  float fractureTimeScale = 0.1f;
  float duration = 0.3f;

  uint32_t Phases() const override { return engine::kPhaseUpdate; }
  int Order() const override { return order::kTimeSlow; }
  void VisitFields(engine::FieldVisitor& v) override;
  void Update() override;

  /// Let-go slow motion towards `timeScale`.
  void SlowTime(float timeScale);
  /// Let-go slow motion towards `letGoTimeScale`.
  void SlowTime();
  /// The short fracture slow-down.
  void SlowDownTimeFor();
  /// A timed slow-down of `dur` real seconds towards `tScale`.
  void SlowDownTimeFor(float dur, float tScale);
  /// Ends every request.
  void NormalizeTime();

  bool timeSlowActive() const { return _timeSlowActive; }
  float targetTimeScale() const { return _targetTimeScale; }
  float slowTimer() const { return _slowTimer; }

  GameController* gameController = nullptr;

 private:
  bool Paused() const;
  void Request(const char* what, float target);

  bool _timeSlowActive = false;
  float _targetTimeScale = 0.1f;
  float _slowTimer = 0;
  // The let-go request's own target, kept apart from the shared target: a
  // blast while the finger is up replaces the target for its 0.3 s, and once
  // that ends the let-go slow motion goes back to this one.
  float _letGoTargetTimeScale = 0.1f;
};

}  // namespace gyrel
