/*
 * Flips the label's own active flag in the frame F3 goes down; without an input service nothing
 * happens.
 */
#include "gyrel/view/diagnostics/DeveloperOverlay.h"

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"

namespace gyrel {

void DeveloperOverlay::Update() {
  const auto* input = scene().GetService<engine::Input>();
  if (input && input->GetKeyDown(engine::Key::F3)) fpsLabel->SetActive(!fpsLabel->activeSelf());
}

}  // namespace gyrel
