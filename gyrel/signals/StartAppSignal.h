#pragma once

#include "engine/wiring/Signal.h"

namespace gyrel {

/// A shared signal without payload (one instance, bound in the game context).
class StartAppSignal : public engine::Signal {
 public:
  StartAppSignal() = default;
  const char* Name() const override { return "StartAppSignal"; }
};

}  // namespace gyrel
