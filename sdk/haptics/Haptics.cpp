#include "sdk/haptics/Haptics.h"

#include "engine/app/Trace.h"
#include "engine/input/Rumble.h"

namespace sdk {

const char* HapticName(HapticType type) {
  switch (type) {
    case HapticType::LightImpact: return "LightImpact";
    case HapticType::MediumImpact: return "MediumImpact";
    case HapticType::HeavyImpact: return "HeavyImpact";
    case HapticType::Warning: return "Warning";
  }
  return "?";
}

// A light tap on a tier passed, a firmer knock while super speed lasts, a
// heavy thump at the sound barrier, a long buzz with both motors for a blast;
// the plain vibration of a death is the longest and strongest.
RumblePulse Haptics::PulseOf(HapticType type) {
  switch (type) {
    case HapticType::LightImpact: return {0.0f, 0.35f, 45};
    case HapticType::MediumImpact: return {0.3f, 0.6f, 80};
    case HapticType::HeavyImpact: return {0.9f, 0.8f, 170};
    case HapticType::Warning: return {0.6f, 1.0f, 240};
  }
  return {0, 0, 0};
}

RumblePulse Haptics::VibratePulse() { return {1.0f, 1.0f, 400}; }

void Haptics::Play(HapticType type, bool fallbackToVibrate) {
  engine::Trace::Get().Emit("haptic", [&] {
    return engine::Trace::Fields{{"kind", HapticName(type)}, {"fallback", fallbackToVibrate}};
  });
  const RumblePulse p = PulseOf(type);
  engine::Rumble::Play(p.low, p.high, p.milliseconds);
}

void Haptics::Vibrate() {
  engine::Trace::Get().Emit("haptic", [&] { return engine::Trace::Fields{{"kind", "Vibrate"}}; });
  const RumblePulse p = VibratePulse();
  engine::Rumble::Play(p.low, p.high, p.milliseconds);
}

}  // namespace sdk
