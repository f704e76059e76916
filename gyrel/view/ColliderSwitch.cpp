/*
 * Finds colliders by dynamic_cast over the object's component list, so types derived from
 * engine::Collider are switched too.
 */
#include "gyrel/view/ColliderSwitch.h"

#include "engine/core/Object.h"
#include "engine/physics/Collider.h"

namespace gyrel {

void SetColliderEnabled(engine::Object& object, bool enabled) {
  for (const auto& c : object.components()) {
    if (auto* collider = dynamic_cast<engine::Collider*>(c.get())) collider->SetEnabled(enabled);
  }
}

}  // namespace gyrel
