#include "sdk/haptics/Haptics.h"

#include "engine/app/Trace.h"

namespace sdk {

namespace {
std::function<void(HapticType)>& PatternPlayer() {
  static std::function<void(HapticType)> f;
  return f;
}
std::function<void()>& VibratePlayer() {
  static std::function<void()> f;
  return f;
}
}  // namespace

const char* HapticName(HapticType type) {
  switch (type) {
    case HapticType::LightImpact: return "LightImpact";
    case HapticType::MediumImpact: return "MediumImpact";
    case HapticType::HeavyImpact: return "HeavyImpact";
    case HapticType::Warning: return "Warning";
  }
  return "?";
}

void Haptics::Play(HapticType type, bool fallbackToVibrate) {
  engine::Trace::Get().Emit("haptic", {{"kind", HapticName(type)}, {"fallback", fallbackToVibrate}});
  if (PatternPlayer()) PatternPlayer()(type);
}

void Haptics::Vibrate() {
  engine::Trace::Get().Emit("haptic", {{"kind", "Vibrate"}});
  if (VibratePlayer()) VibratePlayer()();
}

void Haptics::SetPlayer(std::function<void(HapticType)> pattern, std::function<void()> vibrate) {
  PatternPlayer() = std::move(pattern);
  VibratePlayer() = std::move(vibrate);
}

}  // namespace sdk
