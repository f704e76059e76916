#include "gyrel/view/ColliderSwitch.h"

#include <string_view>

#include "engine/core/Object.h"

namespace gyrel {

void SetColliderEnabled(engine::Object& object, bool enabled) {
  for (const auto& c : object.components()) {
    const std::string_view type = c->TypeName();
    if (type.size() >= 8 && type.substr(type.size() - 8) == "Collider") c->SetEnabled(enabled);
  }
}

}  // namespace gyrel
