#pragma once
// Jolts a transform by small random offsets for a short time of scaled game
// time. The offsets are added to the transform's local position and never
// taken back here: on the camera controller's own object the follow glide
// pulls the camera back after each jolt.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/wiring/View.h"

namespace engine {
class Transform;
}

namespace gyrel {

/// The camera shake.
class CameraShaker : public engine::ComponentT<CameraShaker, engine::View> {
 public:
  static constexpr const char* kTypeName = "CameraShaker";

  /// Each frame's offset is at most `shakeIntensity` divided by this.
  static constexpr float kIntensityDivisor = 30;

  // --- Authored -------------------------------------------------------------
  /// The transform that is shaken; this object's own when none is authored.
  engine::Transform* camTransform = nullptr;
  /// Scaled seconds of shaking left; shaking while positive.
  float shakeDuration = 0;
  /// Size of the shake.
  float shakeIntensity = 0.7f;

  // --- State ----------------------------------------------------------------
  /// Local position of the shaken transform at the first frame.
  engine::Vector3 originalPos{0};

  uint32_t Phases() const override { return engine::kPhaseUpdate; }
  int Order() const override;
  void VisitFields(engine::FieldVisitor& v) override;

  void Awake() override;
  void Start() override;
  void Update() override;

  /// Shakes for `duration` scaled seconds at `intensity`, replacing a running shake.
  void ShakeCamera(float duration, float intensity);
};

}  // namespace gyrel
