#pragma once
// A hook for timed screen captures: a repeating call of "screenshot" and a
// look at the G key every frame. Neither captures anything; the hook is where
// a capture would go.

#include <string>

#include "engine/core/Component.h"
#include "gyrel/view/PhaseOrder.h"

namespace gyrel {

/// The timed-capture hook.
class takeScreenShot : public engine::ComponentT<takeScreenShot> {
 public:
  static constexpr const char* kTypeName = "takeScreenShot";

  /// Seconds before the first scheduled call.
  float delay = 1;
  /// Seconds between later calls.
  float frequency = 0.25f;
  /// Declared for a capture size; nothing reads it.
  std::string resolution;

  void VisitFields(engine::FieldVisitor& v) override {
    v.Field("delay", delay);
    v.Field("frequency", frequency);
    v.Field("resolution", resolution);
  }
  uint32_t Phases() const override { return engine::kPhaseUpdate; }
  int Order() const override { return order::kDiagnostics; }
  /// Schedules "screenshot" after `delay`, then every `frequency` seconds.
  void Start() override;
  /// Asks whether G went down this frame and lets the answer go.
  void Update() override;

  /// The capture: does nothing.
  void screenshot() {}
};

}  // namespace gyrel
