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
  _fpsNextPeriod = static_cast<float>(scene().time().realtimeSinceStartup() + FpsMeasurePeriod);
  _text = gameObject().GetComponent<engine::Text>();
}

void FpsCounterComponent::OnEnable() {
  // The first activation is the start-up step's. A label hidden for a while
  // would otherwise close one stale period per frame and show 2 FPS until it
  // caught up with real time.
  if (!started()) return;
  _fpsAccumulator = 0;
  _fpsNextPeriod = static_cast<float>(scene().time().realtimeSinceStartup() + FpsMeasurePeriod);
}

void FpsCounterComponent::Update() {
  ++_fpsAccumulator;
  if (scene().time().realtimeSinceStartup() > _fpsNextPeriod) {
    _currentFps = static_cast<int32_t>(static_cast<float>(_fpsAccumulator) / FpsMeasurePeriod);
    _fpsAccumulator = 0;
    // Advanced, not reset to now: a late check does not shift later periods.
    _fpsNextPeriod += FpsMeasurePeriod;
    if (_text) _text->SetText(FormatDisplay(_currentFps));
  }
}

}  // namespace gyrel
