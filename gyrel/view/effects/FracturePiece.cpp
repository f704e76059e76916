#include "gyrel/view/effects/FracturePiece.h"

#include <limits>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "gyrel/view/PhaseOrder.h"

namespace gyrel {

namespace {
// The smallest positive float: the shrink aims here, never quite at zero.
constexpr float kTinyScale = std::numeric_limits<float>::denorm_min();
}  // namespace

int FracturePiece::Order() const { return order::kEffects; }

void FracturePiece::VisitFields(engine::FieldVisitor& v) {
  v.Field("shrinkSpeed", shrinkSpeed);
  v.TemplateRef("disableEffect", disableEffect);
}

void FracturePiece::OnEnable() {
  if (shrinkSpeed == 0) return;
  transform().SetLocalScale(engine::Vector3{kStartScale});
}

void FracturePiece::Update() {
  const float t = engine::math::Clamp01(scene().time().deltaTime() * shrinkSpeed);
  // Weighted so that a fraction of 1 lands exactly on the tiny scale (the
  // plain a + (b − a)·t rounds to zero there).
  const engine::Vector3 scale = transform().localScale() * (1 - t) + engine::Vector3{kTinyScale} * t;
  transform().SetLocalScale(scale);
}

void FracturePiece::OnApplicationQuit() { isQuitting = true; }

}  // namespace gyrel
