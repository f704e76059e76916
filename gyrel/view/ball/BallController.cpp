// The ball's fields, creation, per-frame and per-physics-step steps, and its
// life cycle: start, reset, death, revive and the level end.
#include "gyrel/view/ball/BallController.h"

#include "engine/app/Trace.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Animator.h"
#include "engine/render/TrailRenderer.h"
#include "engine/wiring/Injector.h"
#include "gyrel/service/firebase/IFirebaseService.h"
#include "gyrel/view/camera/CameraController.h"
#include "gyrel/view/camera/CameraShaker.h"
#include "gyrel/view/game/AudioControl.h"
#include "gyrel/view/game/GameController.h"
#include "gyrel/view/game/TimeSlow.h"
#include "gyrel/view/ui/UIController.h"
#include "sdk/crashreport/CrashReportKit.h"

namespace gyrel {

using engine::Trace;
using engine::Vector3;

namespace {
// EndGame sets this last. Its pull then bends the push: from x = -0.47, z = 0 the pull points
// along +x, at right angles to this velocity, so the ball curves round the axis instead of
// crossing it in a straight line.
const Vector3 kEndVelocity{0, 0, -3};
constexpr float kEndDrag = 1.0f;
// Velocity added in each physics step, not multiplied by the step's length, so changing the
// physics rate changes how strong the pull is.
constexpr float kPullPerStep = 1.0f / 3.0f;
}  // namespace

void BallController::Inject(engine::Injector& injector) {
  FirebaseService = &injector.Get<IFirebaseService>();
}

// The clip keys lack the "Name" ending of the fields they fill: "bounceClip" fills bounceClipName,
// while the bounceClip pointer is looked up in Awake. A new reference that the code uses without a
// null check needs kRequired here.
void BallController::VisitFields(engine::FieldVisitor& v) {
  v.Field("_impulseForce", _impulseForce);
  v.Field("_maxSpeeds", _maxSpeeds);
  v.Ref("_rigidbody", _rigidbody, engine::kRequired);
  v.Ref("_anim", _anim, engine::kRequired);
  v.TransformRef("_ballViewTransform", _ballViewTransform);
  v.TransformRef("_ballEffects", _ballEffects, engine::kRequired);
  v.ObjectRef("_sphere", _sphere, engine::kRequired);
  v.ObjectRef("_barrierEffect", _barrierEffect, engine::kRequired);
  v.Ref("_collider", _collider, engine::kRequired);
  v.Ref("_superSpeedEffectBall", _superSpeedEffectBall, engine::kRequired);
  v.Ref("_ballTrailEffect", _ballTrailEffect, engine::kRequired);
  v.Ref("boostEffect", boostEffect, engine::kRequired);
  v.Field("superSpeedGradients", superSpeedGradients);
  v.Field("wallMask", wallMask);
  v.RefList("sideTrails", sideTrails);
  v.Ref("_gameController", _gameController, engine::kRequired);
  v.Ref("_uiController", _uiController, engine::kRequired);
  v.Ref("_superSpeedEffectEnvironment", _superSpeedEffectEnvironment, engine::kRequired);
  v.Ref("camShaker", camShaker, engine::kRequired);
  v.ObjectRef("_deathEffect", _deathEffect, engine::kRequired);
  v.ObjectRef("shockwave", shockwave, engine::kRequired);
  v.ObjectRef("_bounceEffect", _bounceEffect, engine::kRequired);
  v.ObjectRef("_fracturedSphere", _fracturedSphere, engine::kRequired);
  v.ObjectRef("endConfetti", endConfetti, engine::kRequired);
  v.Ref("timeSlow", timeSlow, engine::kRequired);
  v.Ref("cameraController", cameraController, engine::kRequired);
  v.Ref("splashParticles", splashParticles, engine::kRequired);
  v.Ref("audioControl", audioControl, engine::kRequired);
  v.Field("bounceClip", bounceClipName);
  v.Field("gyrelCrumbleClip", gyrelCrumbleClipName);
  v.Field("gyrelplosionClip", gyrelplosionClipName);
  v.Field("wooshClip", wooshClipName);
  v.Field("soundBarrierClip", soundBarrierClipName);
  v.Field("boostClip", boostClipName);
  v.Field("deathClip", deathClipName);
  v.Field("winClip", winClipName);
}

// Reports the first problem found. The two size checks guard unchecked indexing elsewhere:
// UpdateSuperSpeedEffect reads _maxSpeeds[0] to [3], and Awake reads superSpeedGradients[0] to
// [5]. A new multiplier level or gradient has to raise these numbers too.
std::string BallController::CheckAuthored() const {
  if (_maxSpeeds.size() < 4) return "the ball needs four speed limits (_maxSpeeds), one per multiplier";
  if (superSpeedGradients.size() < 6) return "the ball needs three gradients of two colours (superSpeedGradients)";
  if (wallMask == 0) return "the ball needs the wall layers (wallMask)";
  return CheckRequired();
}

// --- Creation, frame, physics step ---------------------------------------------

void BallController::Awake() {
  engine::View::Awake();
  // The particle settings are reached through the emitters themselves.
  gradients.clear();
  // Gradient i takes colours 2i and 2i + 1 as its start and end, so i = 2 reads entries 4 and 5,
  // the boost pair. UpdateSuperSpeedEffect indexes the result, so this must have run before the
  // first reset.
  for (size_t i = 0; i < 3; ++i) {
    gradients.push_back(engine::ColorGradient{{{0.0f, superSpeedGradients[2 * i]},
                                               {1.0f, superSpeedGradients[2 * i + 1]}}});
  }
  // The explosion stays where it was played while the ball moves on.
  _deathEffect->transform().SetParent(nullptr, true);
  // Without an audio system the clip pointers keep their null defaults.
  if (auto* audio = scene().GetService<engine::AudioSystem>()) {
    bounceClip = audio->FindClip(bounceClipName);
    gyrelCrumbleClip = audio->FindClip(gyrelCrumbleClipName);
    gyrelplosionClip = audio->FindClip(gyrelplosionClipName);
    wooshClip = audio->FindClip(wooshClipName);
    soundBarrierClip = audio->FindClip(soundBarrierClipName);
    boostClip = audio->FindClip(boostClipName);
    deathClip = audio->FindClip(deathClipName);
    winClip = audio->FindClip(winClipName);
  }
  // Room for 64 hits up front; the list can still grow past that, at the cost of a reallocation.
  collidersNearHit.reserve(64);
}

// Copies the position alone, so the ball's spin is not handed on to the effects here.
void BallController::Update() {
  _ballEffects->SetPosition(transform().position());
}

// The pull and the speed limit exclude each other: while pullTowardsCenter is set, the early
// return skips the limit.
void BallController::FixedUpdate() {
  if (pullTowardsCenter) {
    const Vector3 p = transform().position();
    // On the axis itself the direction is zero and nothing is added.
    const Vector3 towards = engine::math::Normalized({-p.x, 0, -p.z});
    // Height is left out of the direction, so the pull never changes the vertical speed. At
    // (-0.47, 1, 0) the direction is (1, 0, 0) and x velocity grows by 1/3 per step.
    _rigidbody->SetVelocity(_rigidbody->velocity() + towards * kPullPerStep);
    return;
  }
  if (_isGamePlaying) {
    // The limit keeps the direction and shortens the length: with a limit of 15, (0, -20, 0)
    // becomes (0, -15, 0). It applies to rising as well as falling.
    const Vector3 v = _rigidbody->velocity();
    const float speed = glm::length(v);
    // Only a greater speed is scaled down; one equal to the limit stays.
    if (speed > _currentMaxSpeed) _rigidbody->SetVelocity(v / speed * _currentMaxSpeed);
  }
}

void BallController::MoveTo(const Vector3& position) { transform().SetPosition(position); }

// Collider, constraints and _isGamePlaying are left to the callers. Clearing boostCounter has to
// precede their UpdateSuperSpeedEffect call, which would otherwise lay the boost's look and speed
// limit over level 0.
void BallController::RestoreBody() {
  // The first steps of a reset and of a revive: no boost or pull, a still,
  // dynamic body with gravity and no drag, and the whole ball shown.
  boostCounter = 0;
  // Left set after a finished level, this would keep drawing the ball to the axis and bypass the
  // speed limit in the next game.
  pullTowardsCenter = false;
  _rigidbody->SetVelocity({0, 0, 0});
  _rigidbody->SetDrag(0);
  // Undoes the kinematic state that Dead leaves behind.
  _rigidbody->SetKinematic(false);
  _sphere->SetActive(true);
  _deathEffect->SetActive(false);
  _fracturedSphere->SetActive(false);
  _rigidbody->SetUseGravity(true);
}

// The ball can then travel along y and turn about y only. EndGame lifts all of these, so each
// return to play has to set them again.
void BallController::SetPlayConstraints() {
  _rigidbody->SetConstraints(engine::kFreezePositionX | engine::kFreezePositionZ |
                             engine::kFreezeRotationX | engine::kFreezeRotationZ);
}

// --- Life cycle -------------------------------------------------------------------

void BallController::ResetBall() {
  RestoreBody();
  MoveTo(kStartPosition);
  _isGamePlaying = true;
  _collider->SetEnabled(true);
  // The level must be set before UpdateSuperSpeedEffect, which reads it to choose the look and the
  // speed limit; 0 gives _maxSpeeds[0] and hides the sound barrier.
  _multiplier = 0;
  _isSuperSpeedActive = false;
  UpdateSuperSpeedEffect();
  SetPlayConstraints();
  _rigidbody->AddTorque(scene().random().InsideUnitSphere(), engine::ForceMode::Impulse);
  boostEffect->Stop();
}

void BallController::StartGame() {
  endConfetti->SetActive(false);
  ResetBall();
  cameraController->Reset();
  _gameController->HideBanner();
  firstTriggerFlag = false;
  sdk::CrashReportKit::LogCustomEvent("game_started", {{"level", std::to_string(_gameController->levelNo)}});
  SetSideTrails(false);
  ShockWave();
  _anim->SetBool("LevelEnd", false);
  _deathEffect->SetActive(false);
  // EndGame stops this trail, and ResetBall does not bring it back.
  _ballTrailEffect->Play();
  timeSlow->NormalizeTime();
  _multiplier = 0;
  // The score continues from the game controller's value rather than from zero, and is copied
  // before the UI and the trace read it.
  _score = _gameController->score;
  _isSuperSpeedActive = false;
  UpdateSuperSpeedEffect();
  _uiController->UpdateScoreText(_score);
  _uiController->SetScoreText(_gameController->score);
  _uiController->ActivateSettings();
  Trace::Get().Emit("ball_start", [&] {
    return Trace::Fields{{"levelNo", _gameController->levelNo}, {"score", _score}};
  });
}

// Stops the ball where it is and hides it, leaving its velocity for RestoreBody to clear. The
// explosion also marks the place of death: it is detached from the ball in Awake, and Revive reads
// its height.
void BallController::Dead() {
  PlayExplosion(transform().position());
  // IsGamePlaying() still returns true during this call, as the flag is cleared further down.
  _gameController->BallDied();
  HapticVibrate();
  PlaySound(soundBarrierClip, 0.65f, 0.75f);
  ForcePlaySound(deathClip);
  _rigidbody->SetKinematic(true);
  _isGamePlaying = false;
  _collider->SetEnabled(false);
  _sphere->SetActive(false);
  FractureSphere();
  // The camera goes to the tower's axis, 4 above the ball: a death at y = 10 sends it to (0, 14,
  // 0).
  cameraController->MoveToPosition({0, transform().position().y + 4, 0}, 1);
}

// Unlike ResetBall, this keeps the ball near its place of death and adds no spin. _score is
// untouched.
void BallController::Revive() {
  RestoreBody();
  _isGamePlaying = true;
  _collider->SetEnabled(true);
  _multiplier = 0;
  _isSuperSpeedActive = false;
  UpdateSuperSpeedEffect();
  // Needs the position where the ball died, so it has to run before MoveTo lifts the ball away.
  DestroyNearbyBlocks(transform().position());
  ShockWave();
  // A death at y = 10 puts the ball at (-0.47, 13, 0), back in its column beside the axis.
  MoveTo({kStartPosition.x, _deathEffect->transform().position().y + kReviveHeight, 0});
  SetPlayConstraints();
  boostEffect->Stop();
  timeSlow->NormalizeTime();
  _isGamePlaying = true;
  cameraController->Reset();
  Trace::Get().Emit("ball_revived", [&] {
    return Trace::Fields{{"y", transform().position().y}, {"score", _score}};
  });
}

void BallController::EndGame() {
  endConfetti->SetActive(true);
  PlaySound(winClip, 1, 1);
  _anim->SetBool("BallFast", false);
  cameraController->MoveToPosition(_gameController->GetEndColliderPosition() + Vector3{0, 2, 0}, 1);
  _isGamePlaying = false;
  ShockWave();
  boostEffect->Stop();
  // With x and z still frozen, neither the pull nor the final push could move the ball sideways.
  _rigidbody->SetConstraints(engine::kFreezeNone);
  _rigidbody->SetVelocity({0, 0, 0});
  pullTowardsCenter = true;
  // Drag works against the speed that the pull adds in every step, now that the speed limit is
  // off.
  _rigidbody->SetDrag(kEndDrag);
  _multiplier = 0;
  _isSuperSpeedActive = false;
  UpdateSuperSpeedEffect();
  _rigidbody->SetVelocity(kEndVelocity);
  _ballTrailEffect->Stop();
  // Must follow UpdateSuperSpeedEffect, because the level 0 look switches the side trails off.
  SetSideTrails(true);
}

}  // namespace gyrel
