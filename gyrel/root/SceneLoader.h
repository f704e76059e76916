#pragma once
// Loads the game scene (build index 1). Bound to the boot splash's end; the
// game scene loads once per process, so a second request is refused.

#include "engine/core/Component.h"

namespace gyrel {

class SceneLoader : public engine::ComponentT<SceneLoader> {
 public:
  static constexpr const char* kTypeName = "SceneLoader";
  /// Asks the run loop to load the game scene.
  void LoadScene();
};

}  // namespace gyrel
