// What the ball does when it touches something (the contact step) and when
// it falls through a tier (the trigger step): bounce, smash, boost, death,
// level end, and the scoring by multiplier.
#include "engine/app/Trace.h"
#include "engine/core/Object.h"
#include "engine/core/SaturatingMath.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Animator.h"
#include "gyrel/service/firebase/IFirebaseService.h"
#include "gyrel/view/ball/BallController.h"
#include "gyrel/view/camera/CameraShaker.h"
#include "gyrel/view/game/GameController.h"
#include "gyrel/view/game/TimeSlow.h"
#include "gyrel/view/gyrel/component/GyrelBase.h"
#include "gyrel/view/ui/UIController.h"
#include "sdk/crashreport/CrashReportKit.h"

namespace gyrel {

using engine::Trace;
using engine::Vector3;

namespace {
const Vector3 kDown{0, -1, 0};
// Seconds after a bounce in which OnCollisionEnter returns at once.
constexpr float kIgnoreAfterBounce = 0.1f;
// Longer than the bounce's ignore time, so after a smash that ends in a jump, contacts are already
// let through again when the collider comes back.
constexpr float kColliderOffAfterSmash = 0.3f;
// Measured from the point of contact, not from the ball's centre.
constexpr float kBlastRadius = 2.0f;
}  // namespace

// --- Contact step ------------------------------------------------------------------

void BallController::OnCollisionEnter(const engine::Collision& collision) {
  // For 0.1 s after a bounce every solid contact is ignored: one landing, one bounce.
  if (_ignoreNextTrigger) return;
  // Comes before the tag checks, so every contact that is not ignored gives the ball a random
  // spin, whatever it leads to.
  _rigidbody->AddTorque(scene().random().InsideUnitSphere(), engine::ForceMode::Impulse);
  engine::Object& touched = *collision.gameObject;
  engine::Collider& collider = *collision.collider;
  const Vector3 point = collision.point;
  Trace::Get().Emit("contact", [&] {
    const engine::Transform* tier = touched.transform().parent();
    return Trace::Fields{{"tag", touched.tag()},
                         {"object", touched.name()},
                         {"tier", tier ? tier->object().name() : ""},
                         {"superSpeed", _isSuperSpeedActive},
                         {"boostCounter", boostCounter}};
  });

  // Checked before the boost and super speed, so the end of the level counts as such even while
  // the ball is smashing its way down.
  if (touched.CompareTag("End")) {
    LevelEnd(collider);
    return;
  }
  // Checked before the running boost, so a boost pad hit during a boost starts the count afresh
  // instead of being blasted like any other piece.
  if (touched.CompareTag("Boost")) {
    PlayExplosion(point);
    DestroyNearbyBlocks(point);
    Boost();
  } else if (boostCounter > 0) {
    DestroyNearbyBlocks(point);
    PlayExplosion(point);
  } else {
    // Super speed is checked before the obstacle tag: a fast ball smashes an obstacle that would
    // otherwise kill it.
    if (_isSuperSpeedActive) {
      SuperSpeedSmash(touched, collider, point);
    } else if (touched.CompareTag("Obstacle")) {
      DeathOnObstacle(touched.transform().position());
    } else if (collider.gameObject().CompareTag("Breakable")) {
      BreakableHit(touched, point);
    } else {
      Jump(touched.transform().position());
      CreateHitDecal();
    }
    // Without this return the velocity set below would overwrite the bounce that Jump has just
    // given the ball.
    return;
  }
  // Boosting: the ball carries on falling at the speed limit.
  _rigidbody->SetVelocity(kDown * _currentMaxSpeed);
}

void BallController::LevelEnd(engine::Collider& touched) {
  // Switched off at once, so the ball resting on or crossing the end piece does not run this step
  // again.
  touched.SetEnabled(false);
  EndGame();
  // The total has to reach the controller before SetScoreText reads it back from there two lines
  // on.
  _gameController->score = _score;
  _uiController->EndLevel();
  _uiController->SetScoreText(_gameController->score);
  _superSpeedEffectEnvironment->Stop();
  const std::string level = std::to_string(_gameController->levelNo);
  sdk::CrashReportKit::LogCustomEvent("level_completed", {{"level", level}});
  FirebaseService->LogEvent("levelpassed_" + level, {});
  Trace::Get().Emit("level_end", [&] {
    return Trace::Fields{
        {"levelNo", _gameController->levelNo}, {"score", _score}, {"boostCounter", boostCounter}};
  });
}

// Breaks the touched piece and its neighbours for 100 points. A breakable piece leaves super speed
// and the multiplier as they are and the ball falls on at its speed limit; any other piece costs
// both and makes the ball bounce.
void BallController::SuperSpeedSmash(engine::Object& touched, engine::Collider& collider,
                                     const Vector3& point) {
  PlayExplosion(point);
  if (auto* piece = touched.GetComponent<GyrelBase>()) piece->BlowIntoPieces(_gameController->transform());
  DestroyNearbyBlocks(point);
  AddScore(100);
  const bool breakable = collider.gameObject().CompareTag("Breakable");
  Trace::Get().Emit("smash", [&] {
    return Trace::Fields{{"tag", touched.tag()}, {"superSpeed", true}, {"points", 100}};
  });
  if (!breakable) {
    // Cleared here although Jump clears them too: Jump then finds super speed already off and does
    // not emit a second "super_speed" event.
    _multiplier = 0;
    _isSuperSpeedActive = false;
    UpdateSuperSpeedEffect();
    Trace::Get().Emit("super_speed", [&] { return Trace::Fields{{"on", false}}; });
  }
  if (breakable) {
    _rigidbody->SetVelocity(kDown * _currentMaxSpeed);
  } else {
    Jump(touched.transform().position());
  }
  // For 0.3 s the ball touches nothing and enters no trigger volume.
  _collider->SetEnabled(false);
  Invoke("EnableCollider", kColliderOffAfterSmash, [this] { EnableCollider(); });
}

void BallController::DeathOnObstacle(const Vector3& touchedPosition) {
  const Vector3 p = transform().position();
  // The ball is set on top of the obstacle first, because the trace and ShockWave below both read
  // its height. Only y changes.
  MoveTo({p.x, touchedPosition.y + kRestHeight, p.z});
  Trace::Get().Emit("death", [&] {
    return Trace::Fields{{"y", transform().position().y}, {"score", _score}};
  });
  Dead();
  ShockWave();
  timeSlow->SlowDownTimeFor(10000, 0.2f);
  _superSpeedEffectEnvironment->Stop();
  _isGamePlaying = false;
  camShaker->ShakeCamera(0.15f, 0.3f);
  _superSpeedEffectBall->Stop();
}

// The slow counterpart of SuperSpeedSmash: the piece breaks, but there are no points and no blast
// around it, and the ball bounces, which resets the multiplier.
void BallController::BreakableHit(engine::Object& touched, const Vector3& point) {
  HapticVibrate(sdk::HapticType::MediumImpact, false);
  PlayExplosion(point);
  if (auto* piece = touched.GetComponent<GyrelBase>()) piece->BlowIntoPieces(_gameController->transform());
  PlaySound(gyrelCrumbleClip, scene().random().Range(1.25f, 1.5f), 1);
  Trace::Get().Emit("smash", [&] {
    return Trace::Fields{{"tag", touched.tag()}, {"superSpeed", false}, {"points", 0}};
  });
  Jump(touched.transform().position());
}

// --- Trigger step ---------------------------------------------------------------------

void BallController::OnTriggerEnter(engine::Collider& other) {
  // Runs once, on the first trigger volume of any tag, so it stands before the check for "Score".
  if (!firstTriggerFlag) {
    _uiController->DisableTutorialMessage();
    firstTriggerFlag = true;
    _gameController->ShowBanner();
  }
  if (!other.gameObject().CompareTag("Score")) return;
  // The values from before the pass are kept for the trace and for telling at the end whether
  // super speed changed.
  const int multiplierBefore = _multiplier;
  const bool superBefore = _isSuperSpeedActive;
  const int boostBefore = boostCounter;
  int points = 0;
  if (boostCounter > 0) {
    // Each tier passed uses up one step of the boost. From 3 the passes leave 2, 1 and 0 and earn
    // 50, 50 and 5 points, 105 in all.
    boostCounter -= 1;
    _multiplier = 3;
    if (boostCounter > 0) {
      points = 50;
      AddScore(points);
    } else {
      // The boost has run out.
      _barrierEffect->SetActive(false);
      _barrierEffect->SetActive(true);
      boostEffect->Stop();
      // The increase after this branch makes it 1, so the tier that ends the boost already counts
      // as the first of a new run.
      _multiplier = 0;
      _isSuperSpeedActive = false;
      points = 5;
      AddScore(points);
    }
  } else {
    static constexpr int kPoints[] = {5, 10, 25, 50};
    // Guards the table index. From a multiplier of 0, tiers passed without a bounce earn 5, 10, 25
    // and then 50 each.
    if (_multiplier >= 0 && _multiplier <= 3) {
      points = kPoints[_multiplier];
      AddScore(points);
    }
  }
  // Raised after the points are given, so a tier is paid at the multiplier the ball arrived with.
  // The third tier in a row lifts it from 2 to 3 and switches super speed on.
  UpdateMultiplier(_multiplier + 1);
  if (_multiplier >= 3) {
    _isSuperSpeedActive = true;
    // Holds the multiplier at 3, the last entry of kPoints; a fourth tier would otherwise leave it
    // at 4 and later tiers would earn nothing.
    _multiplier = 3;
    UpdateSuperSpeedEffect();
  }
  Trace::Get().Emit("score", [&] {
    return Trace::Fields{{"points", points},
                         {"multiplierBefore", multiplierBefore},
                         {"multiplier", _multiplier},
                         {"boostBefore", boostBefore},
                         {"boostCounter", boostCounter},
                         {"superSpeed", _isSuperSpeedActive},
                         {"total", _score}};
  });
  // Emitted only on a change, so a long fall at super speed gives one event and not one per tier.
  if (_isSuperSpeedActive != superBefore)
    Trace::Get().Emit("super_speed", [&] { return Trace::Fields{{"on", _isSuperSpeedActive}}; });
}

// Zero also ends super speed, but reaching 3 does not start it here; OnTriggerEnter does that
// itself.
void BallController::UpdateMultiplier(int multiplier) {
  _multiplier = multiplier;
  if (_multiplier == 0) _isSuperSpeedActive = false;
  UpdateSuperSpeedEffect();
}

void BallController::AddScore(int value) {
  _uiController->ActivateAddedScoreText(value);
  // The total stops at the limit of its type instead of wrapping round to a negative score. The
  // pop-up text still shows the full value added.
  _score = engine::SaturatingAdd(_score, value);
  _uiController->UpdateScoreText(_score);
}

// --- Bounce, boost, blast -----------------------------------------------------------------

void BallController::Jump(const Vector3& collidedObjPosition) {
  _anim->SetTrigger("BallHit");
  const Vector3 p = transform().position();
  MoveTo({p.x, collidedObjPosition.y + kRestHeight, p.z});
  // The fall speed is cleared before the impulse, which adds to the velocity. Otherwise a long
  // fall would eat up part of the bounce and its height would vary.
  _rigidbody->SetVelocity({0, 0, 0});
  // Remembered before the flag is cleared, so that the trace below can report the loss of super
  // speed.
  const bool wasSuper = _isSuperSpeedActive;
  _multiplier = 0;
  _isSuperSpeedActive = false;
  UpdateSuperSpeedEffect();
  _rigidbody->AddForce(engine::math::kUp * _impulseForce, engine::ForceMode::Impulse);
  _isSuperSpeedActive = false;
  // Despite its name this holds back solid contacts only: OnTriggerEnter does not look at it, so
  // tiers still score meanwhile.
  _ignoreNextTrigger = true;
  Invoke("AllowTrigger", kIgnoreAfterBounce, [this] { AllowTrigger(); });
  PlayBounceEffect();
  Trace::Get().Emit("bounce", [&] { return Trace::Fields{{"y", transform().position().y}}; });
  if (wasSuper) Trace::Get().Emit("super_speed", [&] { return Trace::Fields{{"on", false}}; });
}

void BallController::AllowTrigger() { _ignoreNextTrigger = false; }

void BallController::EnableCollider() {
  _collider->SetEnabled(true);
  Trace::Get().Emit("collider_back");
}

void BallController::Boost() {
  // Set and not added to: a pad hit with one step left gives 3 again, not 4.
  boostCounter = 3;
  boostEffect->Play();
  ForcePlaySound(boostClip);
  Trace::Get().Emit("boost", [&] { return Trace::Fields{{"boostCounter", boostCounter}}; });
}

void BallController::ShockWave() {
  // Switched off before it is moved, so that switching it on below is a fresh activation even if
  // the last wave is still active.
  shockwave->SetActive(false);
  const Vector3 axis = _gameController->transform().position();
  // Centred on the game controller's x and z and not on the ball, which lends only its height.
  shockwave->transform().SetPosition({axis.x, transform().position().y, axis.z});
  shockwave->SetActive(true);
}

// Smashes the pieces within kBlastRadius of the given point, along with the sounds, shake and slow
// motion that go with it. It neither scores nor moves the ball; callers see to that.
void BallController::DestroyNearbyBlocks(const Vector3& other) {
  PlaySound(gyrelplosionClip, scene().random().Range(0.9f, 1.0f), 1.25f);
  HapticVibrate(sdk::HapticType::Warning, false);
  ForcePlaySound(wooshClip);
  if (auto* world = scene().GetService<engine::PhysicsWorld>()) {
    world->OverlapSphere(other, kBlastRadius, static_cast<uint32_t>(wallMask), collidersNearHit);
  } else {
    // The list is a member that outlives the call, so without this the loop below would go over
    // the colliders of an earlier blast.
    collidersNearHit.clear();
  }
  ShockWave();
  camShaker->ShakeCamera(0.3f, 0.8f);
  timeSlow->SlowDownTimeFor();
  int smashed = 0;
  for (engine::Collider* c : collidersNearHit) {
    // A collider without a piece behind it (none is authored so) is left alone.
    auto* piece = c->gameObject().GetComponent<GyrelBase>();
    if (!piece) continue;
    piece->BlowIntoPieces();
    // Deactivated and not destroyed, so the pointers still to come in the list are not affected by
    // this step.
    c->gameObject().SetActive(false);
    ++smashed;
  }
  // The two counts differ when a collider has no piece: five found with one such among them gives
  // four smashed.
  Trace::Get().Emit("blast", [&] {
    return Trace::Fields{{"y", other.y}, {"found", collidersNearHit.size()}, {"smashed", smashed}};
  });
}

void BallController::FractureSphere() { Restart(_fracturedSphere, transform().position()); }

}  // namespace gyrel
