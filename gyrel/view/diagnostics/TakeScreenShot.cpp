/*
 * Drives an empty capture hook: with the default timing the call comes 1 second after Start, then
 * at 1.25 and 1.5.
 */
#include "gyrel/view/diagnostics/TakeScreenShot.h"

#include "engine/core/Scene.h"
#include "engine/input/Input.h"

namespace gyrel {

void takeScreenShot::Start() {
  InvokeRepeating("screenshot", delay, frequency, [this] { screenshot(); });
}

void takeScreenShot::Update() {
  if (const auto* input = scene().GetService<engine::Input>()) {
    [[maybe_unused]] const bool pressed = input->GetKeyDown(engine::Key::G);
  }
}

}  // namespace gyrel
