// The ball's look, sound and feel: the speed look of each multiplier level
// and of the boost (which also sets the speed limit), side trails, the
// explosion, bounce and splash effects, and the haptics.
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

void BallController::UpdateSuperSpeedEffect() {
  engine::Random& random = scene().random();
  // Common part, always first.
  _superSpeedEffectEnvironment->Play();
  _superSpeedEffectBall->Play();
  SetSideTrails(true);
  audioControl->StopFireLoop();
  _anim->SetBool("BallFast", false);

  switch (_multiplier) {
    case 0:
      SetSideTrails(false);
      _superSpeedEffectEnvironment->Stop();
      _superSpeedEffectBall->Stop();
      _barrierEffect->SetActive(false);
      _ballTrailEffect->colorOverLifetime = gradients[0];
      _currentMaxSpeed = _maxSpeeds[0];
      cameraController->SetTargetFOV(60);
      break;
    case 1:
      HapticVibrate(sdk::HapticType::LightImpact, false);
      PlaySound(wooshClip, random.Range(1.0f, 1.2f), 0.75f);
      _barrierEffect->SetActive(false);
      _superSpeedEffectBall->Stop();
      _ballTrailEffect->colorOverLifetime = gradients[0];
      _currentMaxSpeed = _maxSpeeds[1];
      _superSpeedEffectEnvironment->rateMultiplier = 15;
      cameraController->SetTargetFOV(62.5f);
      break;
    case 2:
      HapticVibrate(sdk::HapticType::LightImpact, false);
      PlaySound(wooshClip, random.Range(1.2f, 1.4f), 0.77f);
      _superSpeedEffectEnvironment->rateMultiplier = 50;
      _superSpeedEffectBall->startLifetime = 0.25f;
      _superSpeedEffectBall->startSize = 0.3f;
      _superSpeedEffectBall->colorOverLifetime = gradients[0];
      _currentMaxSpeed = _maxSpeeds[2];
      _barrierEffect->SetActive(false);
      cameraController->SetTargetFOV(68);
      break;
    case 3:
      PlaySound(wooshClip, random.Range(1.4f, 1.6f), 0.75f);
      _anim->SetBool("BallFast", true);
      audioControl->PlayFireLoop();
      _superSpeedEffectEnvironment->rateMultiplier = 110;
      _superSpeedEffectBall->colorOverLifetime = gradients[1];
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
      _superSpeedEffectBall->startLifetime = 0.35f;
      _superSpeedEffectBall->startSize = 0.4f;
      _ballTrailEffect->colorOverLifetime = gradients[1];
      _currentMaxSpeed = _maxSpeeds[3];
      cameraController->SetTargetFOV(78);
      break;
    default:
      // 4 exists only inside the trigger step, before it is capped.
      break;
  }

  if (boostCounter > 0) {
    PlaySound(wooshClip, random.Range(1.8f, 2.0f), 1);
    _superSpeedEffectBall->colorOverLifetime = gradients[2];
    _ballTrailEffect->colorOverLifetime = gradients[2];
    _superSpeedEffectEnvironment->rateMultiplier = 200;
    _currentMaxSpeed = 15;
    cameraController->SetTargetFOV(80);
  }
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
