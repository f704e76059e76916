#pragma once
// The wiring context of a scene: owns the injector with the shared services
// and signals, the command binder, and injects views as they are created.

#include <memory>

#include "engine/wiring/CommandBinder.h"
#include "engine/wiring/Injector.h"

namespace engine {

class Object;
class Scene;
class View;

/// Wires a scene: Start adds the core components, maps the bindings and launches.
class Context {
 public:
  /// A context on `contextView`, the scene's root object.
  explicit Context(Object& contextView);
  virtual ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  /// Wires the context and starts it: core components, bindings, launch; then
  /// injects the views created before the context existed.
  void Start();

  Injector& injector() { return _injector; }
  /// The bound command binder.
  CommandBinder& commandBinder() { return _injector.Get<CommandBinder>(); }
  Object& contextView() const { return *_contextView; }
  bool started() const { return _started; }

  /// Injects a view (called by the view when it is created).
  void RegisterView(View& view);
  /// Forgets a view that is being destroyed.
  void UnregisterView(View& view);

 protected:
  /// The framework's core components (the default command binder).
  virtual void AddCoreComponents();
  /// The game's bindings.
  virtual void MapBindings() {}
  /// After the framework's start steps.
  virtual void Launch() {}

 private:
  Object* _contextView;
  Scene* _scene;
  Injector _injector;
  bool _started = false;
};

}  // namespace engine
