#pragma once
// Binds the scene's buttons to the operations their content names
// ("UIController.RestartButton", "GameController.RestartLevel",
// "UIController.SkinButton:3"), in the authored order.

#include <string>
#include <vector>

namespace engine {
class Object;
}

namespace gyrel {

class GameController;
class UIController;

/// Binds every button under `roots`; throws engine::ContentError (in `file`)
/// for an operation no control may run.
void BindControls(const std::vector<engine::Object*>& roots, GameController& game, UIController& ui,
                  const std::string& file);

}  // namespace gyrel
