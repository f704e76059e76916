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
  /// Finds the label; the first period starts with the first frame counted.
  void Start() override;
  /// Shown again after being hidden: a fresh period from the next frame counted.
  void OnEnable() override;
  /// Closes the period once real time has passed its end; counts the frame.
  void Update() override;

  /// The last computed rate.
  int32_t currentFps() const { return _currentFps; }
  /// The end of the current period, in real seconds since start-up.
  double fpsNextPeriod() const { return _fpsNextPeriod; }

 private:
  int32_t _fpsAccumulator = 0;
  int32_t _currentFps = 0;
  // Real time is kept in double precision: a float end drifts against it.
  double _fpsNextPeriod = 0;
  // A period is being measured (false before the first frame counted).
  bool _periodOpen = false;
  engine::Text* _text = nullptr;
};

}  // namespace gyrel
