#pragma once
// Stands where a phone's haptics library and plain vibration would. Every
// request is recorded in the trace; when a game pad is connected it also
// plays as a rumble of the pad (engine::Rumble, installed by the window
// backend). Callers ask only when the player has vibration on.

namespace sdk {

/// The haptic patterns the game asks for.
enum class HapticType { LightImpact, MediumImpact, HeavyImpact, Warning };

/// One rumble of a pad: motor strengths 0…1 and a length.
struct RumblePulse {
  float low;
  float high;
  int milliseconds;
};

/// The haptics library.
class Haptics {
 public:
  /// Plays a pattern; `fallbackToVibrate` asks for a plain vibration where
  /// patterns are unsupported (a pad supports every pattern).
  static void Play(HapticType type, bool fallbackToVibrate);
  /// The device's plain vibration.
  static void Vibrate();
  /// The rumble that stands for a pattern on a pad.
  static RumblePulse PulseOf(HapticType type);
  /// The rumble that stands for the plain vibration.
  static RumblePulse VibratePulse();
};

/// The pattern's name in the trace.
const char* HapticName(HapticType type);

}  // namespace sdk
