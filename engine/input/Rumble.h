#pragma once
// A game pad's rumble motors, reached without knowing the backend: the window
// backend installs its motor when it opens and removes it when it closes;
// the haptics service plays its patterns through it. With no motor
// installed (headless runs, tests) a rumble plays nowhere and says so.

namespace engine {

/// The two motors of a pad, as a backend offers them.
class RumbleMotor {
 public:
  virtual ~RumbleMotor() = default;
  /// Runs the low- and high-frequency motors at strengths 0…1 for
  /// `milliseconds`; false when no pad is connected.
  virtual bool Rumble(float low, float high, int milliseconds) = 0;
};

/// The process's rumble.
class Rumble {
 public:
  /// Installs the backend's motor (null: none).
  static void Install(RumbleMotor* motor) { Slot() = motor; }
  static RumbleMotor* motor() { return Slot(); }
  /// Rumbles the installed motor; false when there is none or no pad.
  static bool Play(float low, float high, int milliseconds) {
    return Slot() && Slot()->Rumble(low, high, milliseconds);
  }

 private:
  static RumbleMotor*& Slot() {
    static RumbleMotor* motor = nullptr;
    return motor;
  }
};

}  // namespace engine
