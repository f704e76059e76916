#include "engine/core/Scene.h"

#include <algorithm>
#include <cassert>
#include <functional>

namespace engine {

namespace {

bool RunsBefore(const Component* a, const Component* b) {
  const int oa = a->Order(), ob = b->Order();
  return oa != ob ? oa < ob : a->id() < b->id();
}

// Rewires references that point into the copied tree so they point into the copy.
class RemapVisitor final : public FieldSkipper {
 public:
  using CopyMap = std::vector<std::pair<const Object*, Object*>>;  // sorted by original
  explicit RemapVisitor(const CopyMap& map) : _map(map) {}
  void ObjectRef(const char*, Object*& v) override { v = Map(v); }
  void ObjectRefList(const char*, std::vector<Object*>& v) override {
    for (Object*& o : v) o = Map(o);
  }
  void TransformRef(const char*, Transform*& v) override {
    if (v) v = &Map(&v->object())->transform();
  }
  void ComponentRef(const char*, void* slot, const RefOps& ops) override {
    ops.set(slot, MapComponent(ops.get(slot)));
  }
  void ComponentRefList(const char*, void* list, const RefListOps& ops) override {
    for (size_t i = 0; i < ops.size(list); ++i) ops.set(list, i, MapComponent(ops.get(list, i)));
  }

 private:
  CopyMap::const_iterator Find(const Object* o) const {
    auto it = std::lower_bound(_map.begin(), _map.end(), o,
                               [](const auto& entry, const Object* key) {
                                 return std::less<const Object*>()(entry.first, key);
                               });
    return it != _map.end() && it->first == o ? it : _map.end();
  }
  Object* Map(Object* o) const {
    if (!o) return o;
    auto it = Find(o);
    return it == _map.end() ? o : it->second;
  }
  Component* MapComponent(Component* c) const {
    if (!c) return c;
    auto it = Find(&c->gameObject());
    if (it == _map.end()) return c;
    const auto& from = c->gameObject().components();
    const auto& to = it->second->components();
    for (size_t i = 0; i < from.size() && i < to.size(); ++i) {
      if (from[i].get() == c) return to[i].get();
    }
    return c;
  }
  const CopyMap& _map;
};

}  // namespace

Scene::Scene() = default;

Scene::~Scene() {
  Clear();
  _templates.clear();
  // What the scene's objects were wired with goes last, in reverse order.
  while (!_keptAlive.empty()) _keptAlive.pop_back();
}

Object& Scene::NewObject(Object::Name name, bool isTemplate, Transform* parent) {
  auto obj = std::make_unique<Object>(*this, std::move(name), isTemplate);
  Object& ref = *obj;
  if (isTemplate) {
    _templates.push_back(std::move(obj));
  } else {
    ref._sceneIndex = _objects.size();
    _objects.push_back(std::move(obj));
  }
  if (parent) {
    ref._transform._parent = parent;
    parent->_children.push_back(&ref._transform);
  }
  return ref;
}

Object& Scene::CreateObject(std::string name, Transform* parent) {
  assert((!parent || !parent->object().isTemplate()) && "a live object cannot sit in a template");
  Object& o = NewObject(Object::MakeName(std::move(name)), false, parent);
  o.RefreshActive();
  return o;
}

Object& Scene::CreateTemplate(std::string name, Transform* parent) {
  assert((!parent || parent->object().isTemplate()) && "a template's parent must be a template");
  return NewObject(Object::MakeName(std::move(name)), true, parent);
}

Object& Scene::CloneTree(const Object& original) {
  Object& copy = NewObject(original._name, false, nullptr);
  copy._tag = original._tag;
  copy._layer = original._layer;
  copy._activeSelf = original._activeSelf;
  copy._transform._localPosition = original._transform._localPosition;
  copy._transform._localRotation = original._transform._localRotation;
  copy._transform._localScale = original._transform._localScale;
  _copyMap.emplace_back(&original, &copy);
  // The copy's lists are made at their full size at once, not grown an entry
  // at a time.
  copy._components.reserve(original._components.size());
  copy._transform._children.reserve(original._transform._children.size());
  for (const auto& c : original._components) {
    std::unique_ptr<Component> cc = c->Clone();
    cc->_object = &copy;
    cc->_id = NextEngineId();
    copy._components.push_back(std::move(cc));
  }
  for (const Transform* child : original._transform._children) {
    Object& childCopy = CloneTree(child->object());
    childCopy._transform._parent = &copy._transform;
    copy._transform._children.push_back(&childCopy._transform);
  }
  return copy;
}

void Scene::RemapReferences(Object& clone) {
  RemapVisitor remap(_copyMap);
  for (auto& c : clone._components) c->VisitFields(remap);
  for (Transform* child : clone._transform._children) RemapReferences(child->object());
}

Object& Scene::Copy(const Object& original) {
  // The list of originals and their copies is the scene's, kept between
  // copies, so that a copy takes from the heap only what it is made of.
  _copyMap.clear();
  Object& copy = CloneTree(original);
  std::sort(_copyMap.begin(), _copyMap.end(), [](const auto& a, const auto& b) {
    return std::less<const Object*>()(a.first, b.first);
  });
  RemapReferences(copy);
  return copy;
}

Object& Scene::Instantiate(const Object& original, Transform* parent) {
  Object& copy = Copy(original);
  if (parent) {
    copy._transform._parent = parent;
    parent->_children.push_back(&copy._transform);
  }
  copy.RefreshActive();
  return copy;
}

Object& Scene::Instantiate(const Object& original, const Vector3& position,
                           const Quaternion& rotation, Transform* parent) {
  Object& copy = Copy(original);
  if (parent) {
    copy._transform._parent = parent;
    parent->_children.push_back(&copy._transform);
  }
  copy._transform.SetPosition(position);
  copy._transform.SetRotation(rotation);
  copy.RefreshActive();
  return copy;
}

void Scene::MarkDestroyed(Object& o) {
  if (o._destroyed) return;
  o._destroyed = true;
  for (auto& c : o._components) c->OnMarkedForDestroy();
  for (Transform* child : o._transform._children) MarkDestroyed(child->object());
}

void Scene::Destroy(Object& object) {
  assert(!object.isTemplate() && "templates are not destroyed during play");
  if (object._destroyed) return;
  MarkDestroyed(object);
  _destroyQueue.push_back(&object);
}

void Scene::DeleteTree(Object& o, bool unlinkFromParent) {
  // Children first, so every parent outlives its children's destruction steps.
  while (!o._transform._children.empty()) {
    Object& child = o._transform._children.back()->object();
    o._transform._children.pop_back();
    child._transform._parent = nullptr;
    DeleteTree(child, false);
  }
  for (auto& c : o._components) {
    if (c->_awoken) c->OnDestroy();
    _scheduler.ForgetHost(*c);
    // A component still waiting for its first frame leaves the queue (its
    // slot is emptied, so the queue is never searched).
    if (c->_startQueued) _pendingStarts[c->_pendingSlot] = nullptr;
  }
  if (Transform* p = o._transform._parent; p && unlinkFromParent) {
    auto& siblings = p->_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), &o._transform), siblings.end());
  }
  o._transform._parent = nullptr;
  const size_t index = o._sceneIndex;
  assert(index < _objects.size() && _objects[index].get() == &o);
  if (index != _objects.size() - 1) {
    std::swap(_objects[index], _objects.back());
    _objects[index]->_sceneIndex = index;
  }
  _objects.pop_back();
}

void Scene::FlushDestroyed() {
  if (_roomObjects || _roomComponents) MakeRoom();
  // Destruction steps may mark more objects; those go in this same flush.
  while (!_destroyQueue.empty()) {
    std::vector<Object*>& batch = _destroying;
    batch.clear();
    batch.swap(_destroyQueue);
    // An object whose parent is also going is ended with its parent's tree.
    std::erase_if(batch, [](const Object* o) {
      const Transform* p = o->_transform._parent;
      return p && p->object()._destroyed;
    });
    // Deactivation steps first, while every tree is still whole.
    for (Object* o : batch) o->RefreshActive();
    // Unlink the trees from their parents, one pass per parent.
    std::vector<Transform*>& parents = _destroyingParents;
    parents.clear();
    for (Object* o : batch) {
      if (Transform* p = o->_transform._parent) parents.push_back(p);
    }
    std::sort(parents.begin(), parents.end());
    parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
    for (Transform* p : parents) {
      std::erase_if(p->_children, [](const Transform* t) { return t->object()._destroyed; });
    }
    for (Object* o : batch) {
      o->_transform._parent = nullptr;
      DeleteTree(*o, false);
    }
  }
}

void Scene::KeepRoom(size_t objects, size_t components) {
  // Asked for from inside a step (a tower assembled in a first-frame step),
  // while the scene may be walking one of these lists: the room is made at
  // the end of the frame, when none is in use.
  _roomObjects = std::max(_roomObjects, objects);
  _roomComponents = std::max(_roomComponents, components);
}

void Scene::MakeRoom() {
  const size_t objects = _roomObjects;
  const size_t components = _roomComponents;
  _roomObjects = _roomComponents = 0;
  auto grow = [](auto& list, size_t room) {
    if (list.capacity() < room) list.reserve(room);
  };
  grow(_objects, _objects.size() + objects);
  // Any of them may end in one frame, or wake in one.
  grow(_destroyQueue, _objects.size() + objects);
  grow(_destroying, _objects.size() + objects);
  grow(_destroyingParents, _objects.size() + objects);
  grow(_activeChanges, _objects.size() + objects);
  grow(_copyMap, objects);
  grow(_pendingStarts, _pendingStarts.size() + components);
  grow(_starting, _pendingStarts.size() + components);
  for (PhaseList* list : {&_fixed, &_update, &_late}) {
    grow(list->items, list->items.size() + components);
    grow(list->pendingAdd, components);
  }
}

void Scene::Clear() {
  std::vector<Object*> roots;
  for (auto& o : _objects) {
    if (!o->_transform._parent) roots.push_back(o.get());
  }
  // Newest first: the scene's root (made first) outlives what it wired.
  std::sort(roots.begin(), roots.end(), [](const Object* a, const Object* b) { return a->id() > b->id(); });
  for (Object* r : roots) Destroy(*r);
  FlushDestroyed();
}

void Scene::EndLoading(const std::vector<Object*>& rootsInOrder) {
  _loading = false;
  for (Object* r : rootsInOrder) r->RefreshActive();
  for (size_t i = 0; i < _objects.size(); ++i) {
    if (!_objects[i]->_transform._parent) _objects[i]->RefreshActive();
  }
}

Object* Scene::Find(std::string_view path) const {
  const size_t slash = path.find('/');
  const std::string_view rootName = path.substr(0, slash);
  for (const auto& o : _objects) {
    if (o->_transform._parent || o->_destroyed || *o->_name != rootName) continue;
    if (slash == std::string_view::npos) return o.get();
    if (Object* found = o->Find(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

Object* Scene::FindWithTag(std::string_view tag) const {
  for (const auto& o : _objects) {
    if (!o->_destroyed && o->_activeInHierarchy && o->_tag == tag) return o.get();
  }
  return nullptr;
}

void Scene::Insert(PhaseList& list, Component* c) {
  if (list.iterating) {
    list.pendingAdd.push_back(c);
    return;
  }
  auto pos = std::upper_bound(list.items.begin(), list.items.end(), c,
                              [](const Component* a, const Component* b) {
                                if (!b) return true;
                                return RunsBefore(a, b);
                              });
  list.items.insert(pos, c);
}

void Scene::Remove(PhaseList& list, Component* c) {
  auto pend = std::find(list.pendingAdd.begin(), list.pendingAdd.end(), c);
  if (pend != list.pendingAdd.end()) {
    list.pendingAdd.erase(pend);
    return;
  }
  // Outside a pass the list has no holes and stays sorted: search it in log time.
  auto it = list.items.end();
  if (list.iterating) {
    it = std::find(list.items.begin(), list.items.end(), c);
  } else {
    it = std::lower_bound(list.items.begin(), list.items.end(), c, RunsBefore);
    if (it != list.items.end() && *it != c) it = list.items.end();
  }
  if (it == list.items.end()) return;
  if (list.iterating) {
    *it = nullptr;
    list.hasHoles = true;
  } else {
    list.items.erase(it);
  }
}

void Scene::Register(Component& c) {
  const uint32_t phases = c.Phases();
  if (phases & kPhaseFixedUpdate) Insert(_fixed, &c);
  if ((phases & kPhaseUpdate) && !c._frameStepPaused && !c._inFrameSteps) {
    Insert(_update, &c);
    c._inFrameSteps = true;
  }
  if (phases & kPhaseLateUpdate) Insert(_late, &c);
  if (!c._started && !c._startQueued) {
    c._startQueued = true;
    c._pendingSlot = _pendingStarts.size();
    _pendingStarts.push_back(&c);
  }
}

void Scene::Unregister(Component& c) {
  const uint32_t phases = c.Phases();
  if (phases & kPhaseFixedUpdate) Remove(_fixed, &c);
  if ((phases & kPhaseUpdate) && c._inFrameSteps) {
    Remove(_update, &c);
    c._inFrameSteps = false;
  }
  if (phases & kPhaseLateUpdate) Remove(_late, &c);
}

void Scene::PauseFrameStep(Component& c, bool paused) {
  if (c._frameStepPaused == paused) return;
  c._frameStepPaused = paused;
  if (!(c.Phases() & kPhaseUpdate)) return;
  if (paused) {
    if (!c._inFrameSteps) return;
    // A running pass skips it from now on and leaves it out in one sweep
    // after, however many were paused: no search per pause.
    if (_update.iterating) {
      _update.hasPaused = true;
      return;
    }
    Remove(_update, &c);
    c._inFrameSteps = false;
  } else if (!c._inFrameSteps && c._enabledCalled) {
    // Not active: it joins the frame steps when it is activated again.
    Insert(_update, &c);
    c._inFrameSteps = true;
  }
}

void Scene::RunStarts() {
  // A first-frame step may create objects whose own first-frame steps then
  // run in this same call.
  // The batch list is the scene's, kept between frames (a step that runs
  // the first-frame steps itself gets a list of its own).
  std::vector<Component*> nested;
  std::vector<Component*>& batch = _inStarts ? nested : _starting;
  const bool outer = !_inStarts;
  _inStarts = true;
  while (!_pendingStarts.empty()) {
    batch.clear();
    batch.swap(_pendingStarts);
    std::erase(batch, nullptr);
    for (Component* c : batch) c->_startQueued = false;
    std::sort(batch.begin(), batch.end(), RunsBefore);
    for (Component* c : batch) {
      if (c->_started || !c->_enabledCalled) {
        // Deactivated before its first frame: it starts when it comes back.
        continue;
      }
      c->_started = true;
      c->Start();
    }
  }
  if (outer) _inStarts = false;
}

void Scene::RunPhase(PhaseList& list, void (Component::*step)(), bool frameSteps) {
  // Only the frame steps can be paused (PauseFrameStep).
  const auto held = [frameSteps](const Component* c) { return frameSteps && c->_frameStepPaused; };
  list.iterating = true;
  for (size_t i = 0; i < list.items.size(); ++i) {
    Component* c = list.items[i];
    if (c && c->_started && !held(c)) (c->*step)();
  }
  list.iterating = false;
  if (list.hasHoles || list.hasPaused) {
    std::erase_if(list.items, [&](Component* c) {
      if (!c) return true;
      if (!held(c)) return false;
      c->_inFrameSteps = false;
      return true;
    });
    list.hasHoles = false;
    list.hasPaused = false;
  }
  if (!list.pendingAdd.empty()) {
    // Not iterating any more, so Insert places each at once; the list keeps
    // its room for the next frame's additions.
    for (Component* c : list.pendingAdd) {
      if (held(c)) {
        c->_inFrameSteps = false;
      } else {
        Insert(list, c);
      }
    }
    list.pendingAdd.clear();
  }
}

void Scene::RunFixedUpdate() { RunPhase(_fixed, &Component::FixedUpdate, false); }
void Scene::RunUpdate() { RunPhase(_update, &Component::Update, true); }
void Scene::RunLateUpdate() { RunPhase(_late, &Component::LateUpdate, false); }

void Scene::SendApplicationPause(bool paused) {
  for (size_t i = 0; i < _objects.size(); ++i) {
    for (auto& c : _objects[i]->_components) {
      if (c->_awoken) c->OnApplicationPause(paused);
    }
  }
}

void Scene::SendApplicationQuit() {
  for (size_t i = 0; i < _objects.size(); ++i) {
    for (auto& c : _objects[i]->_components) {
      if (c->_awoken) c->OnApplicationQuit();
    }
  }
}

}  // namespace engine
