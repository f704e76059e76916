#include "app/Autoplay.h"

#include <cmath>

#include "app/GameSession.h"
#include "engine/app/Trace.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/ScreenRect.h"
#include "engine/ui/Button.h"
#include "gyrel/view/ball/BallController.h"
#include "gyrel/view/game/GameController.h"

namespace gyrel::app {

using engine::Vector3;

namespace {
// The screen the bot's thumb moves on (a portrait phone, in pixels).
constexpr float kScreenWidth = 540;
constexpr float kScreenMiddle = kScreenWidth / 2;
constexpr float kEdge = 30;
constexpr float kDegreesPerPixel = 0.395f;
// A thumb moves at most this far in one frame (on a screen of drag scale 1).
constexpr float kMaxPixelsPerFrame = 60;
// Candidate turns, nearest first.
constexpr float kTurnStep = 2;
}  // namespace

Autoplay::Autoplay(GameSession& session, float skill, std::optional<uint32_t> seed)
    : _session(session), _hand(skill, seed) {}

int Autoplay::RateSpot(const Vector3& from) const {
  engine::PhysicsWorld& world = _session.physics();
  engine::RaycastHit hit;
  // Only the nearest tier below the ball matters: the next surface it meets.
  const float m = _game->_gyrelMargin;
  const float top = -std::ceil(-from.y / m) * m;
  const float reach = from.y - top + 0.1f;
  if (!world.Raycast(from, {0, -1, 0}, reach, static_cast<uint32_t>(_ball->wallMask), hit)) {
    return 4;  // an opening: the ball falls through and scores
  }
  const engine::Object& piece = *hit.gameObject;
  const bool fast = _ball->_isSuperSpeedActive || _ball->boostCounter > 0;
  if (piece.CompareTag("Boost")) return 4;
  if (fast) return piece.CompareTag("Breakable") ? 4 : 3;
  if (piece.CompareTag("Obstacle")) return -1;
  if (piece.CompareTag("Breakable")) return 2;
  return 1;  // a plain wall: a bounce
}

int Autoplay::Rate(float yaw, int floor) const {
  // Turning the tower by `yaw` brings under the ball what now lies at the
  // ball's place turned back by `yaw` about the axis.
  const Vector3 ball = _ball->transform().position();
  const engine::Quaternion back = engine::math::AngleAxis(-yaw, engine::math::kUp);
  const Vector3 centre{ball.x, 0, ball.z};
  const Vector3 side = engine::math::Normalized(glm::cross(engine::math::kUp, centre)) * 0.16f;
  int worst = 99;
  for (const Vector3& offset : {Vector3{0}, side, -side}) {
    Vector3 at = back * (centre + offset);
    at.y = ball.y - 0.14f;
    worst = std::min(worst, RateSpot(at));
    // The turn is rated by its worst spot: once that is no better than
    // `floor`, the other spots cannot make it better.
    if (worst <= floor) break;
  }
  return worst;
}

float Autoplay::ChooseTurn() const {
  int best = Rate(0);
  float bestYaw = 0;
  for (float d = kTurnStep; d <= 180; d += kTurnStep) {
    for (float yaw : {d, -d}) {
      // Only a turn better than the best so far counts: its rating is
      // worked out only as far as that shows.
      const int r = Rate(yaw, best);
      // A nearer turn wins a tie; a deadly spot is never chosen.
      if (r > best) {
        best = r;
        bestYaw = yaw;
      }
    }
    if (best >= 4) break;
  }
  return bestYaw;
}

bool Autoplay::TapIfShown(engine::Input& input, const char* path, int delayFrames) {
  engine::Object* o = _session.scene().Find(path);
  if (!o || !o->activeInHierarchy()) return false;
  auto* button = o->GetComponent<engine::Button>();
  if (!button || !button->interactable) return false;
  // A player takes a moment to read the screen before tapping.
  if (_waitingFor != o) {
    _waitingFor = o;
    _waitFrames = delayFrames;
    return true;
  }
  if (--_waitFrames > 0) return true;
  _waitingFor = nullptr;
  engine::Trace::Get().Emit("autoplay_tap", [&] { return engine::Trace::Fields{{"control", path}}; });
  const auto* rect = o->GetComponent<engine::ScreenRect>();
  if (!rect) {
    // A control with nowhere on screen (a test scene) is clicked directly.
    button->Click();
    return true;
  }
  const engine::UiCanvas canvas = engine::UiCanvas::ForWindow(static_cast<float>(input.screenWidth()),
                                                              static_cast<float>(input.screenHeight()));
  const engine::PixelRect r = rect->Layout(canvas);
  _tapAt = {r.centreX(), r.centreY(), 0};
  input.PointerPress(_tapAt);
  _tapping = true;
  return true;
}

void Autoplay::Feed(engine::Input& input) {
  if (!_game) _game = _session.Find<GameController>();
  if (!_ball) _ball = _session.Find<BallController>();
  if (!_game || !_ball || !_session.gameLoaded()) return;
  if (_tapping) {
    // The thumb comes up where it went down: the UI clicks the control.
    input.PointerRelease(_tapAt);
    _tapping = false;
    return;
  }

  if (!_ball->IsGamePlaying()) {
    _hand.Forget();
    if (_held) {
      input.PointerRelease({_x, 480, 0});
      _held = false;
    }
    if (_game->gamePaused) {
      TapIfShown(input, "UI/ResumeButton", 20);
      return;
    }
    if (TapIfShown(input, "UI/NextLevelButton", 45)) return;
    if (TapIfShown(input, "UI/RestartPanel/AdObj/ReviveButton", 30)) return;
    TapIfShown(input, "UI/RestartPanel/RestartObj/RestartButton", 30);
    return;
  }
  _waitingFor = nullptr;

  if (!_held) {
    _x = kScreenMiddle;
    input.PointerPress({_x, 480, 0});
    _held = true;
    return;
  }
  if (_x < kEdge || _x > kScreenWidth - kEdge) {
    // The thumb reached the screen's edge: lift it and put it down again in the middle.
    input.PointerRelease({_x, 480, 0});
    _held = false;
    return;
  }
  // While the ball passes through a tier, turning would sweep the tier's
  // pieces into it: hold still until it is through.
  const float y = _ball->transform().position().y;
  const float m = _game->_gyrelMargin;
  const float nearestTop = -std::round(-y / m) * m;
  AutoplayTurn decided;
  decided.draggedAt = _dragged;
  if (!(y - 0.16f < nearestTop + 0.02f && y + 0.16f > nearestTop - 0.2f)) {
    const float yaw = ChooseTurn();
    decided.turning = yaw != 0;
    // A drag of dx pixels turns the tower by −dx × 0.395 degrees, times the
    // screen's drag scale (a phone's wider drawable turns less per pixel).
    if (decided.turning) decided.pixels = -(yaw + _hand.AimError(true)) / (kDegreesPerPixel * input.dragScale());
  }
  if (!decided.turning) _hand.AimError(false);
  const AutoplayTurn turn = _hand.Carry(decided);
  if (!turn.turning) return;
  // A turn decided a while ago drags only what is left of it.
  float dx = turn.pixels - static_cast<float>(_dragged - turn.draggedAt);
  const float most = kMaxPixelsPerFrame / input.dragScale();
  dx = std::clamp(dx, -most, most);
  _x += dx;
  _dragged += dx;
  input.PointerMove({_x, 480, 0});
}

}  // namespace gyrel::app
