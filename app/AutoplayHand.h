#pragma once
// What makes the bot play like a person rather than perfectly: it sees the
// tower a moment late (a turn it decides is carried out some frames after it
// was decided, when the ball and the obstacles have moved on) and it aims a
// little off (each turn misses its mark by an error that wanders). Both grow
// with 1 − skill; at skill 1 a turn is carried out the frame it is decided,
// exactly as decided. The errors come from a random stream of the bot's own,
// so the game's shared generator rolls the same towers whatever the skill.

#include <array>
#include <cstdint>
#include <optional>

#include "engine/core/Random.h"

namespace gyrel::app {

/// One frame's decision of the bot's thumb.
struct AutoplayTurn {
  /// False: hold still this frame.
  bool turning = false;
  /// How far to drag, in pixels, counted from where the thumb had dragged to when it was decided.
  float pixels = 0;
  /// The thumb's whole drag so far when it was decided.
  double draggedAt = 0;
};

/// The bot's reaction delay and aim error at a skill.
class AutoplayHand {
 public:
  /// The longest reaction delay, at a skill near 0 (in frames of 1/60 s: half a second).
  static constexpr int kMaxDelayFrames = 30;
  /// The widest aim error, at a skill near 0, in degrees of the tower's turn.
  static constexpr float kMaxAimDegrees = 40;

  /// `skill` above 0 up to 1; `seed` the run's seed (unseeded: different every run).
  AutoplayHand(float skill, std::optional<uint32_t> seed);
  /// How many degrees off the turn decided this frame is aimed (0 at skill 1);
  /// `turning` says whether a turn was decided at all.
  float AimError(bool turning);
  /// Takes this frame's decision; gives the one to carry out now (the one
  /// decided the reaction delay ago; holding still until there is one).
  AutoplayTurn Carry(const AutoplayTurn& decided);
  /// Forgets the decisions not yet carried out: the ball stopped playing.
  void Forget();

  int delayFrames() const { return _delayFrames; }

 private:
  const int _delayFrames;
  const float _aimDegrees;
  engine::Random _random;
  // The decisions waiting for the reaction delay, oldest at _oldest.
  std::array<AutoplayTurn, kMaxDelayFrames + 1> _waiting{};
  int _oldest = 0;
  int _count = 0;
  float _aimError = 0;
  int _aimFrames = 0;
  bool _wasTurning = false;
};

}  // namespace gyrel::app
