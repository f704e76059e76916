#pragma once
// Makes the camera and level-piece component types known to content by name.

namespace engine {
class ComponentRegistry;
}

namespace gyrel {

/// Registers the camera, shake, obstacle and debris component types (and the
/// camera's own settings component) under their content names.
void RegisterPieceComponents(engine::ComponentRegistry& registry);

}  // namespace gyrel
