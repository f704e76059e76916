#pragma once
// The game's wiring: binds the shared services and the four signals, and
// dispatches StartAppSignal as soon as it starts.

#include "engine/wiring/Context.h"

namespace gyrel {

/// The wiring context of the game scene.
class GameContext : public engine::Context {
 public:
  explicit GameContext(engine::Object& contextView) : engine::Context(contextView) {}

 protected:
  void AddCoreComponents() override;
  void MapBindings() override;
  void Launch() override;
};

}  // namespace gyrel
