#include "engine/core/Object.h"

#include <atomic>

#include "engine/core/Scene.h"

namespace engine {

namespace {
std::atomic<uint64_t> gNextId{1};
}  // namespace

uint64_t NextEngineId() { return gNextId.fetch_add(1, std::memory_order_relaxed); }

Object::Object(Scene& scene, std::string name, bool isTemplate)
    : Object(scene, MakeName(std::move(name)), isTemplate) {}

Object::Object(Scene& scene, Name name, bool isTemplate)
    : _scene(&scene), _name(std::move(name)), _isTemplate(isTemplate), _id(NextEngineId()) {}

Object::Name Object::MakeName(std::string name) {
  return std::allocate_shared<std::string>(PoolAllocator<std::string>(), std::move(name));
}

Object::~Object() = default;

void Object::SetActive(bool active) {
  if (_activeSelf == active) return;
  _activeSelf = active;
  RefreshActive();
}

Component& Object::AttachComponent(std::unique_ptr<Component> c) {
  c->_object = this;
  c->_id = NextEngineId();
  Component& ref = *c;
  _components.push_back(std::move(c));
  if (_activeInHierarchy) {
    ref._awoken = true;
    ref.Awake();
    if (ref._enabled && _activeInHierarchy && !ref._enabledCalled) {
      ref._enabledCalled = true;
      ref.OnEnable();
      _scene->Register(ref);
    }
  }
  return ref;
}

Object* Object::Find(std::string_view path) const {
  Transform* t = _transform.Find(path);
  return t ? &t->object() : nullptr;
}

void Object::OnParentChanged() { RefreshActive(); }

void Object::RefreshActive() {
  // First the whole subtree's flags, then the steps in tree order: a creation
  // or activation step sees its children already active, as they are.
  // The list is the scene's, kept between calls so that switching objects
  // on and off in play takes nothing from the heap; a step that switches
  // other objects in here appends after this call's part and takes its own
  // part off again before it returns.
  std::vector<Object*>& changed = _scene->_activeChanges;
  const size_t first = changed.size();
  CollectActiveChanges(changed);
  const size_t last = changed.size();
  for (size_t i = first; i < last; ++i) {
    Object* o = changed[i];
    // A step run earlier in this loop may have changed the object again.
    if (o->_activeInHierarchy) {
      o->ActivateComponents();
    } else {
      o->DeactivateComponents();
    }
  }
  changed.resize(first);
}

void Object::CollectActiveChanges(std::vector<Object*>& changed) {
  const Transform* parent = _transform.parent();
  const bool parentActive = parent ? parent->object()._activeInHierarchy : true;
  const bool now =
      !_isTemplate && !_destroyed && !_scene->loading() && _activeSelf && parentActive;
  if (now == _activeInHierarchy) return;
  _activeInHierarchy = now;
  changed.push_back(this);
  for (Transform* child : _transform.children()) child->object().CollectActiveChanges(changed);
}

void Object::ActivateComponents() {
  for (size_t i = 0; i < _components.size() && _activeInHierarchy; ++i) {
    Component& c = *_components[i];
    if (!c._awoken) {
      c._awoken = true;
      c.Awake();
    }
    if (c._enabled && _activeInHierarchy && !c._enabledCalled) {
      c._enabledCalled = true;
      c.OnEnable();
      _scene->Register(c);
    }
  }
}

void Object::DeactivateComponents() {
  for (size_t i = 0; i < _components.size(); ++i) {
    Component& c = *_components[i];
    if (c._enabledCalled) {
      c._enabledCalled = false;
      _scene->Unregister(c);
      _scene->scheduler().StopRoutines(c);
      c.OnDisable();
    }
  }
}

}  // namespace engine
