#include "gyrel/view/game/TowerRoom.h"

#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "gyrel/view/gyrel/component/GyrelBase.h"

namespace gyrel {

namespace {

// Counts a tree, or only the debris of the breakable pieces in it when
// `itself` is false. Below a body, colliders are the body's shape, not
// static ones.
void Count(const engine::Object& o, bool itself, bool belowBody, TowerRoom& room) {
  const bool body = o.GetComponent<engine::Rigidbody>() != nullptr;
  if (itself) {
    ++room.objects;
    room.components += o.components().size();
    if (body) ++room.bodies;
  }
  for (const auto& c : o.components()) {
    if (itself && !belowBody && !body && dynamic_cast<const engine::Collider*>(c.get())) ++room.statics;
    if (const auto* piece = dynamic_cast<const GyrelBase*>(c.get()); piece && piece->fracturedVersion) {
      Count(*piece->fracturedVersion, true, false, room);
    }
  }
  for (const engine::Transform* child : o.transform().children()) {
    Count(child->object(), itself, belowBody || body, room);
  }
}

}  // namespace

TowerRoom& TowerRoom::operator+=(const TowerRoom& more) {
  objects += more.objects;
  components += more.components;
  statics += more.statics;
  bodies += more.bodies;
  return *this;
}

void TowerRoom::AddCopyOf(const engine::Object& original) { Count(original, true, false, *this); }

void TowerRoom::AddDebrisOf(const engine::Object& original) { Count(original, false, false, *this); }

}  // namespace gyrel
