#pragma once
// A scene object: a name, a tag, a layer, an active flag, a transform in the
// hierarchy and the components that give it behaviour.

#include <cassert>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/BlockPool.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

/// The next creation-order number for objects and components.
uint64_t NextEngineId();

/// One object of the scene (or of a template, which is never live).
class Object {
 public:
  /// The name, shared by a template and its copies until one is renamed.
  using Name = std::shared_ptr<const std::string>;
  /// Objects and their lists live in the block pool, so copies made and
  /// ended in play reuse each other's memory.
  GYREL_POOLED_NEW
  using ComponentList = std::vector<std::unique_ptr<Component>, PoolAllocator<std::unique_ptr<Component>>>;

  Object(Scene& scene, std::string name, bool isTemplate);
  Object(Scene& scene, Name name, bool isTemplate);
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  ~Object();

  const std::string& name() const { return *_name; }
  void SetName(std::string name) { _name = MakeName(std::move(name)); }
  /// The one text label every object carries ("Untagged" by default).
  const std::string& tag() const { return _tag; }
  void SetTag(std::string tag) { _tag = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return _tag == tag; }
  /// Physics layer, 0…31.
  int layer() const { return _layer; }
  void SetLayer(int layer) { assert(layer >= 0 && layer < 32); _layer = layer; }

  /// The object's own active flag.
  bool activeSelf() const { return _activeSelf; }
  /// Active itself and through all its parents (never for a template).
  bool activeInHierarchy() const { return _activeInHierarchy; }
  /// Activates or deactivates the object; components below it get their
  /// activation or deactivation steps.
  void SetActive(bool active);

  Transform& transform() { return _transform; }
  const Transform& transform() const { return _transform; }
  Scene& scene() const { return *_scene; }
  /// Part of a template: copied by Instantiate, never run.
  bool isTemplate() const { return _isTemplate; }
  /// Marked for destruction at the end of the frame.
  bool isDestroyed() const { return _destroyed; }
  /// Creation-order number, unique within the process.
  uint64_t id() const { return _id; }

  /// Adds a component; on a live active object it wakes and activates at once.
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    AttachComponent(std::move(c));
    return ref;
  }
  /// Adds an already made component (used by templates and content).
  Component& AttachComponent(std::unique_ptr<Component> c);

  /// The first component of type T on this object.
  template <class T>
  T* GetComponent() const {
    for (const auto& c : _components) {
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  /// The first component of type T on this object or below it (depth first).
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !_activeInHierarchy && !_isTemplate) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (const Transform* child : _transform.children()) {
      if (auto* t = child->object().GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  /// Every component of type T on this object and below it (depth first).
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !_activeInHierarchy && !_isTemplate) return;
    for (const auto& c : _components) {
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    for (const Transform* child : _transform.children()) {
      child->object().GetComponentsInChildren<T>(out, includeInactive);
    }
  }
  const ComponentList& components() const { return _components; }
  /// A descendant by name or by path "a/b".
  Object* Find(std::string_view path) const;

 private:
  void OnParentChanged();
  void RefreshActive();
  void CollectActiveChanges(std::vector<Object*>& changed);
  void ActivateComponents();
  void DeactivateComponents();

  static Name MakeName(std::string name);

  Scene* _scene;
  Name _name;
  std::string _tag = "Untagged";
  int _layer = 0;
  bool _activeSelf = true;
  bool _activeInHierarchy = false;
  bool _isTemplate;
  bool _destroyed = false;
  uint64_t _id;
  size_t _sceneIndex = 0;  // place in the scene's list of live objects
  Transform _transform{*this};
  ComponentList _components;

  friend class Scene;
  friend class Transform;
  friend class Component;
};

inline Transform& Component::transform() const { return _object->transform(); }
inline Scene& Component::scene() const { return _object->scene(); }

}  // namespace engine
