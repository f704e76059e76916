#pragma once
// The player's ball: a sphere with a rigid body that falls and bounces
// straight up and down beside the tower's axis while the player turns the
// tower beneath it. It bounces on tier surfaces, smashes breakable pieces,
// rides boost blocks, dies on obstacles, finishes the level on the end object,
// scores for every tier it falls through, and keeps its speed limit and the
// look of each multiplier level.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/wiring/View.h"
#include "gyrel/view/PhaseOrder.h"
#include "sdk/haptics/Haptics.h"

namespace engine {
class Injector;
class Rigidbody;
class Collider;
class Animator;
class TrailRenderer;
class AudioClip;
}  // namespace engine

namespace gyrel {

class GameController;
class UIController;
class IFirebaseService;
class CameraShaker;
class CameraController;
class TimeSlow;
class AudioControl;

/// The ball.
class BallController : public engine::ComponentT<BallController, engine::View> {
 public:
  static constexpr const char* kTypeName = "BallController";

  /// The world position of the ball at every start and restart.
  static constexpr engine::Vector3 kStartPosition{-0.47f, 1.0f, 0.0f};
  /// A revived ball is placed this far above the point where it died.
  static constexpr float kReviveHeight = 3.0f;
  /// A bounce puts the ball this far above the touched piece's origin (its tier's surface).
  static constexpr float kRestHeight = 0.15f;

  // --- Authored -------------------------------------------------------------
  float _impulseForce = 6;
  std::vector<float> _maxSpeeds;
  engine::Rigidbody* _rigidbody = nullptr;
  engine::Animator* _anim = nullptr;
  engine::Transform* _ballViewTransform = nullptr;
  engine::Transform* _ballEffects = nullptr;
  engine::Object* _sphere = nullptr;
  engine::Object* _barrierEffect = nullptr;
  engine::Collider* _collider = nullptr;
  engine::ParticleEmitter* _superSpeedEffectBall = nullptr;
  engine::ParticleEmitter* _ballTrailEffect = nullptr;
  engine::ParticleEmitter* boostEffect = nullptr;
  /// Two colour keys per gradient: [0, 1] normal, [2, 3] super speed, [4, 5] boost.
  std::vector<engine::Color> superSpeedGradients;
  /// The layers of the tower's solid pieces (a bit per layer).
  int wallMask = 0;
  std::vector<engine::TrailRenderer*> sideTrails;
  GameController* _gameController = nullptr;
  UIController* _uiController = nullptr;
  engine::ParticleEmitter* _superSpeedEffectEnvironment = nullptr;
  CameraShaker* camShaker = nullptr;
  engine::Object* _deathEffect = nullptr;
  engine::Object* shockwave = nullptr;
  engine::Object* _bounceEffect = nullptr;
  engine::Object* _fracturedSphere = nullptr;
  engine::Object* endConfetti = nullptr;
  TimeSlow* timeSlow = nullptr;
  CameraController* cameraController = nullptr;
  engine::ParticleEmitter* splashParticles = nullptr;
  AudioControl* audioControl = nullptr;
  /// Clip names, resolved against the scene's sounds at creation.
  std::string bounceClipName = "bounceClip", gyrelCrumbleClipName = "gyrelCrumbleClip",
              gyrelplosionClipName = "gyrelplosionClip", wooshClipName = "wooshClip",
              soundBarrierClipName = "soundBarrierClip", boostClipName = "boostClip",
              deathClipName = "deathClip", winClipName = "winClip";
  const engine::AudioClip* bounceClip = nullptr;
  const engine::AudioClip* gyrelCrumbleClip = nullptr;
  const engine::AudioClip* gyrelplosionClip = nullptr;
  const engine::AudioClip* wooshClip = nullptr;
  const engine::AudioClip* soundBarrierClip = nullptr;
  const engine::AudioClip* boostClip = nullptr;
  const engine::AudioClip* deathClip = nullptr;
  const engine::AudioClip* winClip = nullptr;

  // --- State ------------------------------------------------------------------
  float _currentMaxSpeed = 0;
  bool _ignoreNextTrigger = false;
  bool _isSuperSpeedActive = false;
  bool firstTriggerFlag = false;
  bool pullTowardsCenter = false;
  int _multiplier = 0;
  int _score = 0;
  int boostCounter = 0;
  std::vector<engine::ColorGradient> gradients;
  std::vector<engine::Collider*> collidersNearHit;
  IFirebaseService* FirebaseService = nullptr;

  // --- Life cycle ---------------------------------------------------------------
  BallController() = default;
  BallController(const BallController&) = default;
  void Inject(engine::Injector& injector) override;
  void VisitFields(engine::FieldVisitor& v) override;
  std::string CheckAuthored() const override;
  uint32_t Phases() const override { return engine::kPhaseUpdate | engine::kPhaseFixedUpdate; }
  int Order() const override { return order::kBall; }
  void Awake() override;
  void Update() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnTriggerEnter(engine::Collider& other) override;

  // --- Operations ---------------------------------------------------------------
  void StartGame();
  void ResetBall();
  void Dead();
  void Revive();
  /// Moves the ball to a world position (the body follows).
  void MoveTo(const engine::Vector3& position);
  bool IsGamePlaying() const { return _isGamePlaying; }
  void SetIsGamePlaying(bool playing) { _isGamePlaying = playing; }

  // Steps the contact and trigger steps use (public for tests).
  void UpdateSuperSpeedEffect();
  void UpdateMultiplier(int multiplier);
  void AddScore(int value);
  void Jump(const engine::Vector3& collidedObjPosition);
  void DestroyNearbyBlocks(const engine::Vector3& other);

 private:
  void LevelEnd(engine::Collider& touched);
  void SuperSpeedSmash(engine::Object& touched, engine::Collider& collider, const engine::Vector3& point);
  void DeathOnObstacle(const engine::Vector3& touchedPosition);
  void BreakableHit(engine::Object& touched, const engine::Vector3& point);
  void EndGame();
  void Boost();
  void ShockWave();
  void FractureSphere();
  void PlayExplosion(const engine::Vector3& position);
  void SetSideTrails(bool emit);
  void HapticVibrate(sdk::HapticType haptic, bool defaultToRegularVibrate);
  void HapticVibrate();
  void PlayBounceEffect();
  void CreateHitDecal();
  void AllowTrigger();
  void EnableCollider();
  void RestoreBody();
  void SetPlayConstraints();
  void PlaySound(const engine::AudioClip* clip, float pitch, float volume);
  void ForcePlaySound(const engine::AudioClip* clip);
  void Restart(engine::Object* effect, const engine::Vector3& at);

  bool _isGamePlaying = false;
};

}  // namespace gyrel
