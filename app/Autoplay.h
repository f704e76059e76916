#pragma once
// A bot that plays like a player with one thumb: it keeps the pointer down
// and drags so that an opening of the tier below lies under the ball (a gap;
// a boost; a breakable piece, or anything at all in super speed), never an
// obstacle; it takes the revive when offered, restarts when not, and goes on
// to the next level. It only presses, drags, releases and taps controls: a
// tap goes down on the middle of the control one frame and up the next, so
// it reaches the button through the UI as a player's thumb does.

#include <cstdint>
#include <optional>

#include "app/AutoplayHand.h"
#include "engine/input/Input.h"

namespace engine {
class Object;
}

namespace gyrel {
class BallController;
class GameController;
}  // namespace gyrel

namespace gyrel::app {

class GameSession;

/// The autoplay bot.
class Autoplay {
 public:
  /// `skill` above 0 up to 1 (1: its best); `seed` the run's seed, for its own errors.
  explicit Autoplay(GameSession& session, float skill = 1, std::optional<uint32_t> seed = std::nullopt);
  /// Decides this frame's input; call before the frame runs.
  void Feed(engine::Input& input);

 private:
  /// How good it is to have the tower turned by `yaw` degrees more (higher is better; < 0 deadly).
  /// A rating at or below `floor` may stop short: it is then some value no higher than `floor`.
  int Rate(float yaw, int floor = -100) const;
  int RateSpot(const engine::Vector3& from) const;
  bool TapIfShown(engine::Input& input, const char* path, int delayFrames);
  float ChooseTurn() const;

  GameSession& _session;
  AutoplayHand _hand;
  GameController* _game = nullptr;
  BallController* _ball = nullptr;
  bool _held = false;
  float _x = 0;
  // How far the thumb has dragged in all, in pixels: a late turn drags only what is left of it.
  double _dragged = 0;
  int _waitFrames = 0;
  const engine::Object* _waitingFor = nullptr;
  // A tap under way: where the thumb went down, to lift it there next frame.
  bool _tapping = false;
  engine::Vector3 _tapAt{0};
};

}  // namespace gyrel::app
