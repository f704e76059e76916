#pragma once
// Shows the measured frame rate in the text label on its own object,
// refreshed twice a second. Counts frames against real time since start-up,
// so pauses and slow motion do not change the figure.

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "gyrel/view/PhaseOrder.h"

namespace engine {
class Text;
}  // namespace engine

namespace gyrel {

/// The frame-rate label.
class FpsCounterComponent : public engine::ComponentT<FpsCounterComponent> {
 public:
  static constexpr const char* kTypeName = "FpsCounterComponent";
  /// The length of one measuring period, in real seconds.
  static constexpr float FpsMeasurePeriod = 0.5f;
  /// The label's format: the rate, then " FPS".
  static constexpr const char* Display = "{0} FPS";

  /// Needs a text label on its own object.
  std::string CheckAuthored() const override;
  uint32_t Phases() const override { return engine::kPhaseUpdate; }
  int Order() const override { return order::kDiagnostics; }
  /// Starts the first period and finds the label.
  void Start() override;
  /// Shown again after being hidden: a fresh period from now.
  void OnEnable() override;
  /// Counts the frame; closes the period once real time has passed its end.
  void Update() override;

  /// The last computed rate.
  int32_t currentFps() const { return _currentFps; }
  /// The end of the current period, in real seconds since start-up.
  float fpsNextPeriod() const { return _fpsNextPeriod; }

 private:
  int32_t _fpsAccumulator = 0;
  int32_t _currentFps = 0;
  float _fpsNextPeriod = 0;
  engine::Text* _text = nullptr;
};

}  // namespace gyrel
