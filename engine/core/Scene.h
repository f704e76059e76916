#pragma once
// The running scene: owns its objects and templates, the time, the shared
// random generator and the scheduler, and runs the components' phases in the
// order the frame loop asks for them.

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Time.h"

namespace engine {

/// Owns the objects of one scene and drives their components.
class Scene {
 public:
  Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  Time& time() { return _time; }
  Random& random() { return _random; }
  Scheduler& scheduler() { return _scheduler; }

  /// A new live object, active, under `parent` (nullptr: at the root).
  Object& CreateObject(std::string name, Transform* parent = nullptr);
  /// A new template object (never live), under a template `parent` or at the root.
  Object& CreateTemplate(std::string name, Transform* parent = nullptr);
  /// A live copy of `original` (a template or a live object) under `parent`,
  /// keeping the original's local pose; its creation and activation steps run now.
  Object& Instantiate(const Object& original, Transform* parent = nullptr);
  /// A live copy placed at a world position and rotation under `parent`.
  Object& Instantiate(const Object& original, const Vector3& position, const Quaternion& rotation,
                      Transform* parent = nullptr);
  /// Marks an object and everything below it for destruction at the end of
  /// the frame; it leaves the physics world at once.
  void Destroy(Object& object);
  /// Destroys every object now (unloading the scene).
  void Clear();
  /// While loading, new live objects stay asleep: no step of theirs runs.
  void BeginLoading() { _loading = true; }
  /// Ends loading and wakes the given roots in order, then any other root.
  void EndLoading(const std::vector<Object*>& rootsInOrder);
  bool loading() const { return _loading; }

  /// A root object by name, or an object by path "root/child/…".
  Object* Find(std::string_view path) const;
  /// The first live object with that tag.
  Object* FindWithTag(std::string_view tag) const;
  /// Live objects (not templates), including those marked for destruction.
  size_t objectCount() const { return _objects.size(); }
  /// Makes room in the scene's own lists for `objects` more live objects with
  /// `components` more components than it holds now, so copies made later in
  /// play (a tall tower's lower tiers, debris) take nothing from the heap for
  /// them. The room is made at the end of the frame (FlushDestroyed); room
  /// already there is kept; room is never given back.
  void KeepRoom(size_t objects, size_t components);

  // --- Phases, called by the frame loop ---------------------------------------
  /// First-frame steps of components that have not had one, in Order.
  void RunStarts();
  void RunFixedUpdate();
  void RunUpdate();
  void RunLateUpdate();
  /// Holds back a component's frame steps (Update) while it stays enabled, or
  /// lets them run again; its other phases go on. A pause takes effect at
  /// once, even later in a running pass; a component let go again during a
  /// pass steps from the next pass on (or later in the same pass, if it was
  /// paused during that pass). Deactivation keeps the pause. Whoever pauses a
  /// component owes it the steps it missed.
  void PauseFrameStep(Component& c, bool paused);
  /// Ends the objects marked for destruction this frame.
  void FlushDestroyed();
  void SendApplicationPause(bool paused);
  void SendApplicationQuit();

  // --- Services that components find through their scene ----------------------
  /// Registers a service object (not owned) by its type.
  template <class T>
  void SetService(T* service) { _services[std::type_index(typeid(T))] = service; }
  /// Keeps `owned` alive as long as the scene: released after every object is gone.
  void KeepAlive(std::shared_ptr<void> owned) { _keptAlive.push_back(std::move(owned)); }
  /// A registered service, or nullptr.
  template <class T>
  T* GetService() const {
    auto it = _services.find(std::type_index(typeid(T)));
    return it == _services.end() ? nullptr : static_cast<T*>(it->second);
  }

 private:
  struct PhaseList {
    std::vector<Component*> items;  // sorted by (Order, id); null = removed while iterating
    std::vector<Component*> pendingAdd;
    bool iterating = false;
    bool hasHoles = false;
    bool hasPaused = false;  // components paused during the pass, left out after it
  };

  Object& NewObject(Object::Name name, bool isTemplate, Transform* parent);
  Object& Copy(const Object& original);
  Object& CloneTree(const Object& original);
  void RemapReferences(Object& clone);
  void Register(Component& c);
  void Unregister(Component& c);
  void RunPhase(PhaseList& list, void (Component::*step)(), bool frameSteps);
  static void Insert(PhaseList& list, Component* c);
  static void Remove(PhaseList& list, Component* c);
  void MarkDestroyed(Object& o);
  void DeleteTree(Object& o, bool unlinkFromParent);
  void MakeRoom();

  Time _time;
  Random _random;
  Scheduler _scheduler;
  std::vector<std::unique_ptr<Object>> _objects;    // live objects; each knows its index
  std::vector<std::unique_ptr<Object>> _templates;  // never live
  std::vector<Object*> _destroyQueue;
  // FlushDestroyed's lists, reused: ending debris in play takes nothing from the heap.
  std::vector<Object*> _destroying;
  std::vector<Transform*> _destroyingParents;
  std::vector<Component*> _pendingStarts;
  std::vector<Component*> _starting;  // RunStarts' batch, reused
  bool _inStarts = false;
  std::vector<Object*> _activeChanges;  // Object::RefreshActive's list, reused
  std::vector<std::pair<const Object*, Object*>> _copyMap;  // originals and copies, reused
  PhaseList _fixed, _update, _late;
  std::unordered_map<std::type_index, void*> _services;
  bool _loading = false;
  // Room asked for by KeepRoom, made at the end of the frame.
  size_t _roomObjects = 0, _roomComponents = 0;
  std::vector<std::shared_ptr<void>> _keptAlive;

  friend class Object;
  friend class Component;
};

}  // namespace engine
