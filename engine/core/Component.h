#pragma once
// The base of everything that gives a scene object behaviour. A component opts
// into the phases it takes part in (Phases) and gets its place in each phase
// from Order; ties go by the order of creation within the same Order value.

#include <cstdint>
#include <functional>
#include <string_view>
#include <memory>
#include <string>

#include "engine/core/BlockPool.h"
#include "engine/core/Fields.h"

namespace engine {

class Object;
class Transform;
class Scene;
class Collider;
struct Collision;

/// The per-frame phases a component can take part in.
enum Phase : uint32_t {
  kPhaseNone = 0,
  kPhaseUpdate = 1u << 0,       ///< once per frame
  kPhaseFixedUpdate = 1u << 1,  ///< once per physics step (0.02 s scaled)
  kPhaseLateUpdate = 1u << 2,   ///< after every object's frame step
};

/// Behaviour attached to a scene object, driven through its life cycle:
/// creation (Awake), activation (OnEnable), first frame (Start), frame
/// (Update), physics step (FixedUpdate), late frame (LateUpdate), deactivation
/// (OnDisable), destruction (OnDestroy), application pause and quit.
class Component {
 public:
  /// Components live in the block pool, so copies made and ended in play
  /// reuse each other's memory.
  GYREL_POOLED_NEW

  Component() = default;
  virtual ~Component() = default;

  /// The object this component sits on.
  Object& gameObject() const { return *_object; }
  /// Whether the component sits on an object yet.
  bool attached() const { return _object != nullptr; }
  /// The transform of that object.
  Transform& transform() const;
  /// The scene of that object.
  Scene& scene() const;

  /// Whether the component itself is switched on.
  bool enabled() const { return _enabled; }
  /// Switches the component on or off (activation steps run as needed).
  void SetEnabled(bool on);
  /// Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const;

  /// The component's type name as content names it.
  virtual const char* TypeName() const = 0;
  /// A copy of this component with the same field values (for Instantiate).
  virtual std::unique_ptr<Component> Clone() const = 0;
  /// The authored fields, by name.
  virtual void VisitFields(FieldVisitor&) {}
  /// The phases this component runs in.
  virtual uint32_t Phases() const { return kPhaseNone; }
  /// Place within each phase and among first-frame steps: lower runs first.
  virtual int Order() const { return 0; }
  /// What authored content must give this component (a reference set, a list
  /// not empty); the first fault found, or empty. Checked once at load. By
  /// default, the references VisitFields marks required; a component with
  /// more to check overrides this and calls CheckRequired too.
  virtual std::string CheckAuthored() const { return CheckRequired(); }
  /// The first reference marked required in VisitFields that is unset, named
  /// in the fault ("<type> needs its <field>"), or empty.
  std::string CheckRequired() const;
  /// Called once when content has built the component, its fields set and
  /// its references resolved: work that belongs to load rather than to the
  /// first activation (which may come in play) goes here.
  virtual void Loaded() {}

  // --- Life cycle -----------------------------------------------------------
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}
  /// A contact with a solid collider began.
  virtual void OnCollisionEnter(const Collision&) {}
  /// This object's collider entered a trigger volume.
  virtual void OnTriggerEnter(Collider&) {}
  /// The object was marked for destruction at the end of the frame; physics
  /// components leave the physics world here, at once.
  virtual void OnMarkedForDestroy() {}

  // --- Scheduling on this component (scaled time) -----------------------------
  /// Calls `fn` once after `delay` scaled seconds, under `name`.
  void Invoke(std::string name, float delay, std::function<void()> fn);
  /// Calls `fn` after `delay`, then every `rate` scaled seconds.
  void InvokeRepeating(std::string name, float delay, float rate, std::function<void()> fn);
  /// Cancels pending calls of that name (all for an empty name).
  void CancelInvoke(std::string_view name = {});
  bool IsInvoking(std::string_view name) const;

  /// Creation-order number, unique within the process.
  uint64_t id() const { return _id; }
  bool awoken() const { return _awoken; }
  bool started() const { return _started; }
  /// Whether the scene holds back this component's frame steps (Scene::PauseFrameStep).
  bool frameStepPaused() const { return _frameStepPaused; }

 protected:
  Component(const Component& other) : _enabled(other._enabled) {}
  Component& operator=(const Component&) = delete;

 private:
  Object* _object = nullptr;
  uint64_t _id = 0;
  bool _enabled = true;
  bool _awoken = false;
  bool _started = false;
  bool _enabledCalled = false;  // OnEnable ran and OnDisable has not yet
  bool _startQueued = false;
  bool _frameStepPaused = false;
  bool _inFrameSteps = false;  // in the scene's frame-step list, or waiting to join it
  size_t _pendingSlot = 0;  // index in the scene's first-frame queue while queued

  friend class Object;
  friend class Scene;
};

/// Gives a component type its Clone and TypeName; `D` declares
/// `static constexpr const char* kTypeName`.
template <class D, class Base = Component>
class ComponentT : public Base {
 public:
  using Base::Base;
  const char* TypeName() const override { return D::kTypeName; }
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<D>(static_cast<const D&>(*this));
  }
};

}  // namespace engine
