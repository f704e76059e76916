#pragma once
// Starts the social SDK when its object is created, or reports an app
// activation when the SDK already runs. While the SDK covers the game, game
// time stands still.

#include "engine/core/Component.h"

namespace gyrel {

class FacebookInit : public engine::ComponentT<FacebookInit> {
 public:
  static constexpr const char* kTypeName = "FacebookInit";
  void Awake() override;

 private:
  void InitCallback();
  void OnHideUnity(bool isGameShown);
};

}  // namespace gyrel
