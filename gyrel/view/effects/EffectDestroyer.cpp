/*
 * Counts a lifetime down by scaled frame time and destroys the object when it runs out; OnEnable
 * refills it, so a reactivated object gets a full life.
 */
#include "gyrel/view/effects/EffectDestroyer.h"

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "gyrel/view/PhaseOrder.h"

namespace gyrel {

int EffectDestroyer::Order() const { return order::kEffects; }

void EffectDestroyer::VisitFields(engine::FieldVisitor& v) { v.Field("lifeTime", lifeTime); }

void EffectDestroyer::OnEnable() { remainingLife = lifeTime; }

void EffectDestroyer::Update() {
  remainingLife -= scene().time().deltaTime();
  if (remainingLife <= 0) scene().Destroy(gameObject());
}

}  // namespace gyrel
