#pragma once
// Builds object trees (templates or live scene objects) from authored JSON,
// with every fault reported as file, place and what is wrong.
//
// An object is {"name", "tag", "layer", "active", "position", "rotation"
// (Euler degrees), "scale", "components": [{"type": T, field: value…}],
// "children": [...]}. References are strings: a path of object names from the
// scene root ("GameRoot/Camera") for live objects, a path from the template's
// own root ("" for the root itself) inside a template, and a template name for
// template fields.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/TemplateLibrary.h"

namespace engine {

class Scene;
class Object;
class Transform;

/// Loads objects from JSON into a scene.
class ObjectLoader {
 public:
  /// Most entries in one authored list field.
  static constexpr size_t kMaxListEntries = 1024;
  /// Most objects in one template (a template is copied once per tier or effect).
  static constexpr int kMaxTemplateObjects = 256;
  /// Most objects in one scene file.
  static constexpr int kMaxSceneObjects = 4096;
  /// Most components on one object.
  static constexpr size_t kMaxComponents = 32;

  ObjectLoader(Scene& scene, const ComponentRegistry& registry, TemplateLibrary& templates,
               std::set<std::string> knownTags);

  /// Builds a template tree from `def` (at JSON place `place` of `file`) and
  /// adds it to the library under `name`.
  const Object& LoadTemplate(const std::string& name, const nlohmann::json& def,
                             const std::string& file, const std::string& place);
  /// Builds the live objects of a scene file ({"objects": [...]}); none of
  /// them runs a step until ActivateLoaded.
  void LoadSceneObjects(const nlohmann::json& doc, const std::string& file);
  /// Resolves references, checks the components' authored requirements, then
  /// activates the loaded roots in file order.
  void ActivateLoaded();
  /// Resolves references and checks the components' authored requirements,
  /// as ActivateLoaded does, but wakes nothing: for checking content only.
  void CheckLoaded();

  /// Makes the component `def` names ({"type": T, fields…}), attaches it to
  /// `object` and reads its fields (references relative to the object's root).
  Component& BuildComponent(Object& object, const nlohmann::json& def, const std::string& file,
                            const std::string& place);
  /// Reads one component's fields from `def` (tests and code-built templates).
  void ReadFields(Component& c, const nlohmann::json& def, const std::string& file,
                  const std::string& place, Object* refRoot);
  /// The JSON place a component loaded by this loader was read from ("" if none).
  std::string PlaceOf(const Component& c) const;

 private:
  struct PendingRef {
    std::string file, place, path;
    Object* refRoot;  // nullptr: scene paths
    std::function<std::string(Object*)> apply;  // returns a fault, or empty
  };
  Object& BuildObject(const nlohmann::json& def, const std::string& file, const std::string& place,
                      Transform* parent, bool isTemplate, Object* refRoot);
  Component& MakeComponent(Object& o, const nlohmann::json& def, const std::string& file,
                           const std::string& place, Object* refRoot);
  void ResolvePending();
  Object* ResolvePath(const std::string& path, Object* refRoot) const;

  Scene& _scene;
  const ComponentRegistry& _registry;
  TemplateLibrary& _templates;
  std::set<std::string> _knownTags;
  std::vector<PendingRef> _pending;
  std::vector<Object*> _loadedRoots;
  struct Placed { Component* component; std::string file, place; };
  std::vector<Placed> _placed;
  std::map<const Component*, std::string> _places;
  int _objectsBuilt = 0;
  int _objectLimit = kMaxSceneObjects;
};

}  // namespace engine
