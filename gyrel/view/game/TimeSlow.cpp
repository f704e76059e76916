/*
 * Eases the engine's time scale towards a target a little in each Update. The request methods only
 * store a target, a timer or a flag, and Update turns that state into the scale. A running timer
 * comes first, then the let-go request if that mode is enabled, then recovery to 1. Requests made
 * while the game is paused are dropped, not kept for later.
 */
#include "gyrel/view/game/TimeSlow.h"

#include "engine/app/Trace.h"
#include "engine/core/Scene.h"
#include "gyrel/view/game/GameController.h"

namespace gyrel {

using engine::math::Lerp;

void TimeSlow::VisitFields(engine::FieldVisitor& v) {
  v.Field("lerpSpeed", lerpSpeed);
  v.Field("letGoSlowEnabled", letGoSlowEnabled);
  v.Field("letGoTimeScale", letGoTimeScale);
  v.Field("fractureTimeScale", fractureTimeScale);
  v.Field("duration", duration);
  v.Ref("gameController", gameController, engine::kRequired);
}


bool TimeSlow::Paused() const { return gameController && gameController->gamePaused; }

void TimeSlow::Request(const char* what, float target) {
  engine::Trace::Get().Emit("time_scale_request", [&] {
    return engine::Trace::Fields{{"request", what}, {"target", target}};
  });
}

void TimeSlow::SlowTime(float timeScale) {
  if (Paused()) return;
  _timeSlowActive = true;
  _targetTimeScale = timeScale;
  _letGoTargetTimeScale = timeScale;
  Request("SlowTime", timeScale);
}

void TimeSlow::SlowTime() {
  if (Paused()) return;
  _timeSlowActive = true;
  _targetTimeScale = letGoTimeScale;
  _letGoTargetTimeScale = letGoTimeScale;
  Request("SlowTime", letGoTimeScale);
}

void TimeSlow::SlowDownTimeFor() {
  if (Paused()) return;
  _slowTimer = duration;
  _targetTimeScale = fractureTimeScale;
  Request("SlowDownTimeFor", fractureTimeScale);
}

void TimeSlow::SlowDownTimeFor(float dur, float tScale) {
  if (Paused()) return;
  _targetTimeScale = tScale;
  // A new call replaces the time left and does not add to it. The let-go flag and its own target
  // stay untouched, so Update can return to them afterwards.
  _slowTimer = dur;
  Request("SlowDownTimeFor", tScale);
}

void TimeSlow::NormalizeTime() {
  if (Paused()) return;
  // The scale itself is not set here: Update brings it back to 1 over the following frames.
  _slowTimer = 0;
  _timeSlowActive = false;
  Request("NormalizeTime", 1.0f);
}

void TimeSlow::Update() {
  engine::Time& time = scene().time();
  const float u = time.unscaledDeltaTime();
  float s = time.timeScale();
  if (_slowTimer > 0) {
    // A timed slow-down is in force.
    _slowTimer -= u;
    // With scale 1, target 0.1, lerpSpeed 2 and a frame of 0.02 s, the step is 0.04 and the scale
    // becomes 0.964. Unscaled time keeps the slow-down from stretching its own timer. Recovery
    // below uses twice this step.
    time.SetTimeScale(Lerp(s, _targetTimeScale, u * lerpSpeed));
    return;
  }
  if (!letGoSlowEnabled) {
    if (!Paused()) time.SetTimeScale(Lerp(s, 1.0f, u * lerpSpeed * 2));
    return;
  }
  // Let-go mode: a pause holds the scale where it is; a let-go request moves
  // towards its own target (a timed slow-down that has ended hands the target
  // back to it); otherwise the scale recovers towards normal speed.
  if (Paused()) return;
  if (_timeSlowActive) {
    _targetTimeScale = _letGoTargetTimeScale;
    s = Lerp(s, _targetTimeScale, u * lerpSpeed);
  } else {
    s = Lerp(s, 1.0f, u * lerpSpeed * 2);
  }
  time.SetTimeScale(s);
}

}  // namespace gyrel
