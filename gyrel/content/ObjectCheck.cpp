/*
 * Checks JSON object definitions for names that lead nowhere, working on the parsed documents
 * without building any scene. Each entry point picks out its top-level list and hands it to an
 * ObjectWalk, which recurses through components and children. For every component the walk makes a
 * throwaway instance, lets a field visitor record which fields hold names, and looks up the JSON
 * values of those fields. Faults are added to the caller's collector and the walk goes on, so one
 * pass can report several.
 */
#include "gyrel/content/ObjectCheck.h"

#include <map>
#include <memory>

#include "engine/content/ContentJson.h"
#include "engine/core/Fields.h"
#include "engine/core/QuoteText.h"

namespace gyrel {

using nlohmann::json;

namespace {

// What a component's field names, when it names something.
struct NamingField {
  enum Kind { Template, Object, Component } kind;
  // When set, the JSON value is an array and each entry is checked as a name of its own.
  bool list = false;
  // For a component reference: which kinds of component it takes.
  bool (*accepts)(engine::Component*) = nullptr;
  // Used only to word the fault when the object found lacks the component.
  const char* typeName = "";
};

// Collects which of a component's fields name templates, objects or components.
class NamingFields final : public engine::FieldSkipper {
 public:
  // Keyed by field name, so the faults of one component come out in name order, not in the order
  // the fields were visited.
  std::map<std::string, NamingField> fields;

  void ObjectRef(const char* name, engine::Object*&) override { fields[name] = {NamingField::Object}; }
  void ObjectRefList(const char* name, std::vector<engine::Object*>&) override {
    fields[name] = {NamingField::Object, true};
  }
  // Recorded as a plain object: finding the object is enough, and no component check follows.
  void TransformRef(const char* name, engine::Transform*&) override { fields[name] = {NamingField::Object}; }
  void TemplateRef(const char* name, const engine::Object*&) override { fields[name] = {NamingField::Template}; }
  void TemplateRefList(const char* name, std::vector<const engine::Object*>&) override {
    fields[name] = {NamingField::Template, true};
  }
  void ComponentRef(const char* name, void*, const engine::RefOps& ops) override {
    // Keeps the reference's own type test, so that Carries can later apply it to the components of
    // the object found.
    fields[name] = {NamingField::Component, false, ops.accepts, ops.typeName};
  }
  void ComponentRefList(const char* name, void*, const engine::RefListOps& ops) override {
    fields[name] = {NamingField::Component, true, ops.accepts, ops.typeName};
  }
};

// A missing or non-string name gives an empty string, so an unnamed object matches an empty path
// segment.
std::string Name(const json& def) {
  const json* name = Member(def, "name");
  return name && name->is_string() ? name->get<std::string>() : std::string();
}

// The child definition of `def` at the path `rest` ("a/b"), trying every
// child of a name, as the engine's path lookup does.
const json* FindBelow(const json& def, std::string_view rest) {
  // Reached with nothing left after a trailing slash: "a/" finds the child "a" and then returns
  // that child itself.
  if (rest.empty()) return &def;
  const json* children = Member(def, "children");
  if (!children || !children->is_array()) return nullptr;
  const size_t slash = rest.find('/');
  // Without a slash the count is npos, so the head is the whole of the rest: the last segment.
  const std::string_view head = rest.substr(0, slash);
  const std::string_view tail = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  for (const json& child : *children) {
    if (Name(child) != head) continue;
    if (slash == std::string_view::npos) return &child;
    // A dead end does not stop the search. With two children named "a" of which only the second
    // holds "b", "a/b" fails in the first and is found in the second.
    if (const json* found = FindBelow(child, tail)) return found;
  }
  return nullptr;
}

// Walks one file's objects and reports what they name that does not exist.
class ObjectWalk {
 public:
  ObjectWalk(const std::string& file, const ObjectNames& names, const engine::ComponentRegistry& registry,
             ContentFaults& faults)
      : _file(file), _names(names), _registry(registry), _faults(faults) {}

  /// Walks the scene's roots; object paths run from them.
  void Scene(const json& roots) {
    // Must be set before the walk starts, because Find resolves every object path from it.
    _sceneRoots = &roots;
    for (size_t i = 0; i < roots.size(); ++i) Object(roots[i], engine::ContentPlace("/objects", i));
  }
  /// Walks one template; object paths run from its root.
  void Template(const json& root, const std::string& place) {
    _templateRoot = &root;
    Object(root, place);
  }

 private:
  void Object(const json& def, const std::string& place) {
    if (!def.is_object()) return;  // the load names a malformed object
    if (const json* tag = Member(def, "tag"); tag && tag->is_string() && !_names.tags.count(tag->get<std::string>())) {
      _faults.Add(_file, engine::ContentPlace(place, "tag"),
                  "unknown tag " + engine::QuoteForMessage(tag->get<std::string>()));
    }
    if (const json* components = Member(def, "components"); components && components->is_array()) {
      const std::string at = engine::ContentPlace(place, "components");
      for (size_t i = 0; i < components->size(); ++i) Component((*components)[i], engine::ContentPlace(at, i));
    }
    if (const json* children = Member(def, "children"); children && children->is_array()) {
      const std::string at = engine::ContentPlace(place, "children");
      for (size_t i = 0; i < children->size(); ++i) Object((*children)[i], engine::ContentPlace(at, i));
    }
  }

  void Component(const json& def, const std::string& place) {
    const json* type = Member(def, "type");
    if (!type || !type->is_string()) return;  // the load names a component without a type
    // Made only to learn which fields hold names; it joins no object and is gone when this
    // function returns.
    std::unique_ptr<engine::Component> component = _registry.Make(type->get<std::string>());
    if (!component) {
      _faults.Add(_file, engine::ContentPlace(place, "type"),
                  "unknown component type " + engine::QuoteForMessage(type->get<std::string>()));
      // Without an instance the fields are unknown, so nothing more of this component can be
      // checked.
      return;
    }
    NamingFields naming;
    component->VisitFields(naming);
    for (const auto& [name, field] : naming.fields) {
      const json* value = Member(def, name.c_str());
      // A field the definition leaves out is no fault.
      if (!value) continue;
      const std::string at = engine::ContentPlace(place, name);
      if (!field.list) {
        Named(field, *value, at);
      } else if (value->is_array()) {
        for (size_t i = 0; i < value->size(); ++i) Named(field, (*value)[i], engine::ContentPlace(at, i));
      }
    }
  }

  // One name a field gives: a template, an object, or an object with a component.
  void Named(const NamingField& field, const json& value, const std::string& at) {
    if (!value.is_string()) return;  // null leaves a reference unset; other kinds the load refuses
    const std::string name = value.get<std::string>();
    if (field.kind == NamingField::Template) {
      // Template names are looked up whole; a slash in one has no special meaning.
      if (!_names.templates.count(name)) _faults.Add(_file, at, "no template named " + engine::QuoteForMessage(name));
      return;
    }
    // Paths run from the root of the walk, not from the object that holds the component.
    const json* target = Find(name);
    if (!target) {
      _faults.Add(_file, at, "no object at " + engine::QuoteForMessage(name));
      return;
    }
    // The kind is tested first because accepts is null for plain object references and must not be
    // called for them.
    if (field.kind == NamingField::Component && !Carries(*target, field.accepts)) {
      _faults.Add(_file, at, "object " + engine::QuoteForMessage(Name(*target)) + " has no " + field.typeName);
    }
  }

  const json* Find(const std::string& path) const {
    // A template path leaves out the root's own name, while a scene path begins with it: "HUD" is
    // a child of the template's root, but in the scene it is a root.
    if (_templateRoot) return path.empty() || path == "." ? _templateRoot : FindBelow(*_templateRoot, path);
    return _sceneRoots ? FindSceneObject(*_sceneRoots, path) : nullptr;
  }

  // The type test needs a live component, so each type named on the object is made in turn until
  // one is accepted. Unknown types are passed over here, as the walk reports them at their own
  // place.
  bool Carries(const json& object, bool (*accepts)(engine::Component*)) const {
    const json* components = Member(object, "components");
    if (!components || !components->is_array()) return false;
    for (const json& c : *components) {
      const json* type = Member(c, "type");
      if (!type || !type->is_string()) continue;
      if (std::unique_ptr<engine::Component> made = _registry.Make(type->get<std::string>());
          made && accepts(made.get()))
        return true;
    }
    return false;
  }

  // These are references, so the caller's arguments must outlive the walk; both entry points use
  // it as a temporary within one statement.
  const std::string& _file;
  const ObjectNames& _names;
  const engine::ComponentRegistry& _registry;
  ContentFaults& _faults;
  // Scene or Template sets one of these two pointers, and that choice decides how Find reads a
  // path.
  const json* _sceneRoots = nullptr;
  const json* _templateRoot = nullptr;
};

}  // namespace

// Roots that share a name are tried in turn, as children are. For "UI/HUD/LevelText" the head "UI"
// picks the root and "HUD/LevelText" is searched below it.
const json* FindSceneObject(const json& roots, std::string_view path) {
  if (!roots.is_array()) return nullptr;
  const size_t slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (const json& root : roots) {
    if (Name(root) != head) continue;
    if (slash == std::string_view::npos) return &root;
    if (const json* found = FindBelow(root, path.substr(slash + 1))) return found;
  }
  return nullptr;
}

void CheckSceneObjects(const std::string& file, const json& doc, const ObjectNames& names,
                       const engine::ComponentRegistry& registry, ContentFaults& faults) {
  const json* objects = Member(doc, "objects");
  if (!objects || !objects->is_array()) {
    faults.Add(file, "/objects", "expected an array of objects");
    return;
  }
  // One walk covers all the roots, so an object under one root may name an object under another.
  ObjectWalk(file, names, registry, faults).Scene(*objects);
}

void CheckTemplateObjects(const std::string& file, const json& doc, const ObjectNames& names,
                          const engine::ComponentRegistry& registry, ContentFaults& faults) {
  const json* templates = Member(doc, "templates");
  if (!templates || !templates->is_object()) {
    faults.Add(file, "/templates", "expected an object of named templates");
    return;
  }
  for (auto it = templates->begin(); it != templates->end(); ++it) {
    // Each template gets a fresh walk with its own root, so a path cannot reach into another
    // template.
    ObjectWalk(file, names, registry, faults).Template(it.value(), engine::ContentPlace("/templates", it.key()));
  }
}

}  // namespace gyrel
