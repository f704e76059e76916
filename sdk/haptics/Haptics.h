#pragma once
// Stands where a phone's haptics library and plain vibration would. Every
// request is recorded in the trace; a connected game pad may play it.

#include <functional>

namespace sdk {

/// The haptic patterns the game asks for.
enum class HapticType { LightImpact, MediumImpact, HeavyImpact, Warning };

/// The haptics library.
class Haptics {
 public:
  /// Plays a pattern; `fallbackToVibrate` asks for a plain vibration where
  /// patterns are unsupported.
  static void Play(HapticType type, bool fallbackToVibrate);
  /// The device's plain vibration.
  static void Vibrate();
  /// The device behind the calls (a pad's rumble); none by default.
  static void SetPlayer(std::function<void(HapticType)> pattern, std::function<void()> vibrate);
};

/// The pattern's name in the trace.
const char* HapticName(HapticType type);

}  // namespace sdk
