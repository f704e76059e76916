#pragma once
// A scene component that registers with the scene's wiring context when it is
// created, and so receives its injected services.

#include "engine/core/Component.h"

namespace engine {

class Injector;

/// The base of wired scene components. Derived creation steps call
/// View::Awake first; the first-frame and destruction steps likewise.
class View : public Component {
 public:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  /// Receives injected services; derived views override it.
  virtual void Inject(Injector&) {}
  /// Injection done.
  bool registered() const { return _registered; }

 protected:
  View() = default;
  View(const View& other) : Component(other) {}

 private:
  void Register();
  bool _registered = false;
  friend class Context;
};

}  // namespace engine
