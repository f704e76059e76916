#pragma once
// Ends a short-lived object (a debris copy, a burst of sparks) a fixed time
// of scaled game time after it became active: the whole object, with its
// children, is destroyed at the end of that frame.

#include "engine/core/Component.h"
#include "engine/wiring/View.h"

namespace gyrel {

/// Destroys its object `lifeTime` scaled seconds after activation.
class EffectDestroyer : public engine::ComponentT<EffectDestroyer, engine::View> {
 public:
  static constexpr const char* kTypeName = "EffectDestroyer";

  /// How long the object lives after it becomes active, in scaled seconds.
  float lifeTime = 1;
  /// The time left.
  float remainingLife = 0;

  uint32_t Phases() const override { return engine::kPhaseUpdate; }
  int Order() const override;
  void VisitFields(engine::FieldVisitor& v) override;

  void OnEnable() override;
  void Update() override;
};

}  // namespace gyrel
