#pragma once
// Switches the colliders of an object on or off (the collider's own enabled flag).

namespace engine {
class Object;
}

namespace gyrel {

/// Enables or disables every collider component on `object` (not its children).
void SetColliderEnabled(engine::Object& object, bool enabled);

}  // namespace gyrel
