// The ball's look, sound and feel: the speed look of each multiplier level
// and of the boost (which also sets the speed limit), side trails, the
// explosion, bounce and splash effects, and the haptics.
#include <iterator>

#include "engine/app/Trace.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Animator.h"
#include "engine/render/TrailRenderer.h"
#include "gyrel/view/ball/BallController.h"
#include "gyrel/view/camera/CameraController.h"
#include "gyrel/view/camera/CameraShaker.h"
#include "gyrel/view/game/AudioControl.h"
#include "gyrel/view/game/GameController.h"

namespace gyrel {

using engine::Vector3;

namespace {

/// Keeps the colour an earlier level set.
constexpr int kUnchanged = -1;
/// The surroundings' emitter is stopped instead of given a rate.
constexpr float kEmitterStopped = -1;

/// What the ball's front emitter does at a level.
struct BallEmitterLook {
  enum Kind { kStopped, kPlaying, kAsBefore } kind;
  float startLifetime = 0, startSize = 0;
};

/// The whoosh: pitch drawn from [low, high], at a volume (0: none).
struct WhooshLook {
  float pitchLow = 0, pitchHigh = 0, volume = 0;
};

/// How the ball looks, sounds and feels at one speed level.
struct SpeedLook {
  float fieldOfView;
  /// The surroundings' emission rate multiplier, or kEmitterStopped.
  float emission;
  BallEmitterLook ballEmitter;
  /// Colours over lifetime (indices into `gradients`, or kUnchanged).
  int trailColour, frontColour;
  WhooshLook whoosh;
  /// A light haptic ahead of the whoosh.
  bool lightHaptic;
  /// "BallFast", the fire loop and the sound barrier; below it the barrier is hidden.
  bool superSpeed;
};

constexpr BallEmitterLook kBallStopped{BallEmitterLook::kStopped};
constexpr BallEmitterLook kBallAsBefore{BallEmitterLook::kAsBefore};
constexpr BallEmitterLook BallPlaying(float lifetime, float size) {
  return {BallEmitterLook::kPlaying, lifetime, size};
}

// By multiplier; a level's speed limit is the same entry of the ball's speed table.
// clang-format off
constexpr SpeedLook kSpeedLooks[] = {
    //  view   emission         ball emitter              trail       front       whoosh               light  super
    {60,    kEmitterStopped, kBallStopped,             0,          kUnchanged, {},                  false, false},
    {62.5f, 15,              kBallStopped,             0,          kUnchanged, {1.0f, 1.2f, 0.75f}, true,  false},
    {68,    50,              BallPlaying(0.25f, 0.3f), kUnchanged, 0,          {1.2f, 1.4f, 0.77f}, true,  false},
    {78,    110,             BallPlaying(0.35f, 0.4f), 1,          1,          {1.4f, 1.6f, 0.75f}, false, true},
};
// The boost, on top of the multiplier's look.
constexpr SpeedLook kBoostLook =
    {80,    200,             kBallAsBefore,            2,          2,          {1.8f, 2.0f, 1},     false, false};
// clang-format on
constexpr float kBoostMaxSpeed = 15;

}  // namespace

void BallController::UpdateSuperSpeedEffect() {
  engine::Random& random = scene().random();
  // Common part, always first.
  _superSpeedEffectEnvironment->Play();
  _superSpeedEffectBall->Play();
  SetSideTrails(true);
  audioControl->StopFireLoop();
  _anim->SetBool("BallFast", false);

  // Sounds and haptics in the order the player meets them, then the settings.
  auto apply = [&](const SpeedLook& look, float maxSpeed, bool isLevel) {
    if (look.lightHaptic) HapticVibrate(sdk::HapticType::LightImpact, false);
    const WhooshLook& w = look.whoosh;
    if (w.volume > 0) PlaySound(wooshClip, random.Range(w.pitchLow, w.pitchHigh), w.volume);
    if (look.superSpeed) {
      _anim->SetBool("BallFast", true);
      audioControl->PlayFireLoop();
      // The sound barrier: a boom and a strong shake once, on entering super speed.
      if (_barrierEffect->activeInHierarchy()) {
        HapticVibrate(sdk::HapticType::MediumImpact, false);
      } else {
        HapticVibrate(sdk::HapticType::HeavyImpact, false);
        _barrierEffect->SetActive(false);
        ForcePlaySound(soundBarrierClip);
        camShaker->ShakeCamera(0.6f, 1);
        _barrierEffect->SetActive(true);
        engine::Trace::Get().Emit("sound_barrier");
      }
    } else if (isLevel) {
      _barrierEffect->SetActive(false);
    }
    if (look.emission == kEmitterStopped) {
      SetSideTrails(false);
      _superSpeedEffectEnvironment->Stop();
    } else {
      _superSpeedEffectEnvironment->rateMultiplier = look.emission;
    }
    if (look.ballEmitter.kind == BallEmitterLook::kStopped) {
      _superSpeedEffectBall->Stop();
    } else if (look.ballEmitter.kind == BallEmitterLook::kPlaying) {
      _superSpeedEffectBall->startLifetime = look.ballEmitter.startLifetime;
      _superSpeedEffectBall->startSize = look.ballEmitter.startSize;
    }
    if (look.trailColour != kUnchanged) {
      _ballTrailEffect->colorOverLifetime = gradients[static_cast<size_t>(look.trailColour)];
    }
    if (look.frontColour != kUnchanged) {
      _superSpeedEffectBall->colorOverLifetime = gradients[static_cast<size_t>(look.frontColour)];
    }
    _currentMaxSpeed = maxSpeed;
    cameraController->SetTargetFOV(look.fieldOfView);
  };

  // 4 exists only inside the trigger step, before it is capped: only the common part applies.
  if (_multiplier >= 0 && _multiplier < static_cast<int>(std::size(kSpeedLooks))) {
    const auto level = static_cast<size_t>(_multiplier);
    apply(kSpeedLooks[level], _maxSpeeds[level], true);
  }
  if (boostCounter > 0) apply(kBoostLook, kBoostMaxSpeed, false);
}

void BallController::SetSideTrails(bool emit) {
  for (engine::TrailRenderer* t : sideTrails) t->emitting = emit;
}

void BallController::Restart(engine::Object* effect, const Vector3& at) {
  effect->SetActive(false);
  effect->transform().SetPosition(at);
  effect->SetActive(true);
}

void BallController::PlayExplosion(const Vector3& position) { Restart(_deathEffect, position); }

void BallController::PlayBounceEffect() {
  Restart(_bounceEffect, transform().position() + Vector3{0, -0.02f, 0});
}

void BallController::CreateHitDecal() {
  PlaySound(bounceClip, scene().random().Range(0.9f, 1.1f), 0.5f);
  const Vector3 d = _bounceEffect->transform().position() + Vector3{0, -0.05f, 0};
  const Vector3 f = engine::math::kForward * 0.06f;
  const Vector3 down{0, -1, 0};
  const Vector3 ball = transform().position();
  auto* world = scene().GetService<engine::PhysicsWorld>();
  engine::RaycastHit hit;
  const auto mask = static_cast<uint32_t>(wallMask);
  Vector3 decal;
  if (world && world->Raycast(ball + f, down, 1, mask, hit)) {
    // The decal moves towards the side on which a surface lies under the ball.
    decal = world->Raycast(ball - f, down, 1, mask, hit) ? d : d + f;
  } else {
    decal = d - f;
  }
  splashParticles->transform().SetPosition(decal);
  splashParticles->Emit(3);
}

void BallController::HapticVibrate(sdk::HapticType haptic, bool defaultToRegularVibrate) {
  if (_gameController->vibrateOn) sdk::Haptics::Play(haptic, defaultToRegularVibrate);
}

void BallController::HapticVibrate() {
  if (_gameController->vibrateOn) sdk::Haptics::Vibrate();
}

void BallController::PlaySound(const engine::AudioClip* clip, float pitch, float volume) {
  audioControl->PlaySound(clip, pitch, volume);
}

void BallController::ForcePlaySound(const engine::AudioClip* clip) { audioControl->ForcePlaySound(clip); }

}  // namespace gyrel
