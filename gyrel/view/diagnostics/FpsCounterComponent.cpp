#include "gyrel/view/diagnostics/FpsCounterComponent.h"

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/ui/Text.h"

namespace gyrel {

namespace {
// "{0} FPS" with the rate in place of {0}.
std::string FormatDisplay(int32_t fps) {
  std::string s = FpsCounterComponent::Display;
  s.replace(s.find("{0}"), 3, std::to_string(fps));
  return s;
}
}  // namespace

std::string FpsCounterComponent::CheckAuthored() const {
  if (!gameObject().GetComponent<engine::Text>()) return "FpsCounterComponent needs a Text on its own object";
  return {};
}

void FpsCounterComponent::Start() {
  _text = gameObject().GetComponent<engine::Text>();
  _periodOpen = false;
}

void FpsCounterComponent::OnEnable() {
  // The first activation is the start-up step's. A label hidden for a while
  // would otherwise close one stale period per frame and show 2 FPS until it
  // caught up with real time.
  if (started()) _periodOpen = false;
}

void FpsCounterComponent::Update() {
  const engine::Time& time = scene().time();
  const double now = time.realtimeSinceStartup();
  if (!_periodOpen) {
    // The first period starts with the first frame counted. Its end, like
    // every later one, falls half a frame away from where frames of a steady
    // rate land, so a steady 60 a second counts 30 frames in every period
    // and never 31 by a rounding of real time.
    _periodOpen = true;
    _fpsAccumulator = 0;
    _fpsNextPeriod = now - 0.5 * time.unscaledDeltaTime() + FpsMeasurePeriod;
  }
  // A frame counts in the period it ends in: the first frame past a period's
  // end closes it and is counted in the next one.
  if (now > _fpsNextPeriod) {
    _currentFps = static_cast<int32_t>(static_cast<float>(_fpsAccumulator) / FpsMeasurePeriod);
    _fpsAccumulator = 0;
    // Advanced, not reset to now: a late check does not shift later periods.
    _fpsNextPeriod += FpsMeasurePeriod;
    if (_text) _text->SetText(FormatDisplay(_currentFps));
  }
  ++_fpsAccumulator;
}

}  // namespace gyrel
