#pragma once
// The objects of the scene file and the templates file, checked against the
// component types the game knows: every tag is known, every component type
// exists, every template a field names is in the templates file, every object
// path a field names leads to an object, and a component reference leads to
// an object that carries that kind of component.

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>

#include "engine/content/ComponentRegistry.h"
#include "gyrel/content/ContentFaults.h"

namespace gyrel {

/// What the objects may name: known tags and the templates file's template names.
struct ObjectNames {
  const std::set<std::string>& tags;
  const std::set<std::string>& templates;
};

/// Checks the scene file's objects ({"objects": [...]}); paths run from the scene's roots.
void CheckSceneObjects(const std::string& file, const nlohmann::json& doc, const ObjectNames& names,
                       const engine::ComponentRegistry& registry, ContentFaults& faults);

/// Checks the templates file's templates ({"templates": {name: object}}); paths run from each template's root.
void CheckTemplateObjects(const std::string& file, const nlohmann::json& doc, const ObjectNames& names,
                          const engine::ComponentRegistry& registry, ContentFaults& faults);

/// The object definition at `path` ("UI/HUD/LevelText") among the scene's root definitions; nothing if none.
const nlohmann::json* FindSceneObject(const nlohmann::json& roots, std::string_view path);

}  // namespace gyrel
