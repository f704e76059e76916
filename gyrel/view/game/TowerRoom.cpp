/*
 * Adds up the objects, components, static colliders and bodies that copies of a template and the
 * debris of its breakable pieces would take. Both entry points walk the object tree through Count,
 * which shares a map of debris totals across calls.
 */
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
void Count(const engine::Object& o, bool itself, bool belowBody, TowerRoom& room, TowerRoom::DebrisCounts& counted) {
  const bool body = o.GetComponent<engine::Rigidbody>() != nullptr;
  if (itself) {
    ++room.objects;
    room.components += o.components().size();
    if (body) ++room.bodies;
  }
  for (const auto& c : o.components()) {
    if (itself && !belowBody && !body && dynamic_cast<const engine::Collider*>(c.get())) ++room.statics;
    if (const auto* piece = dynamic_cast<const GyrelBase*>(c.get()); piece && piece->fracturedVersion) {
      const engine::Object& debris = *piece->fracturedVersion;
      auto it = counted.find(&debris);
      // Each debris template is walked once, nested debris included, and its total is reused. Two
      // pieces sharing debris of 10 objects add 20 from one walk. The map is keyed by address, so
      // its entries hold only while those templates live unchanged.
      if (it == counted.end()) {
        TowerRoom once;
        Count(debris, true, false, once, counted);
        it = counted.emplace(&debris, once).first;
      }
      room += it->second;
    }
  }
  for (const engine::Transform* child : o.transform().children()) {
    Count(child->object(), itself, belowBody || body, room, counted);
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

void TowerRoom::AddCopyOf(const engine::Object& original, DebrisCounts& counted) {
  Count(original, true, false, *this, counted);
}

void TowerRoom::AddDebrisOf(const engine::Object& original, DebrisCounts& counted) {
  Count(original, false, false, *this, counted);
}

}  // namespace gyrel
