#pragma once

#include "engine/wiring/Signal.h"

namespace gyrel {

/// A shared signal without payload (one instance, bound in the game context).
class RewardBaseVideoCompletedSignal : public engine::Signal {
 public:
  RewardBaseVideoCompletedSignal() = default;
  const char* Name() const override { return "RewardBaseVideoCompletedSignal"; }
};

}  // namespace gyrel
