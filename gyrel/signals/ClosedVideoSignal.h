#pragma once

#include "engine/wiring/Signal.h"

namespace gyrel {

/// A shared signal without payload (one instance, bound in the game context).
class ClosedVideoSignal : public engine::Signal {
 public:
  ClosedVideoSignal() = default;
  const char* Name() const override { return "ClosedVideoSignal"; }
};

}  // namespace gyrel
