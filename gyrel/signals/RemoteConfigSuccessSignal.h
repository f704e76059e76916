#pragma once

#include "engine/wiring/Signal.h"

namespace gyrel {

/// A shared signal without payload (one instance, bound in the game context).
class RemoteConfigSuccessSignal : public engine::Signal {
 public:
  RemoteConfigSuccessSignal() = default;
  const char* Name() const override { return "RemoteConfigSuccessSignal"; }
};

}  // namespace gyrel
