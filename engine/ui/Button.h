#pragma once
// A button: answers a click or tap when interactable. The UI's event system
// clicks it when a press that began on it is released on it; code (a bot, a
// test) may click it directly.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

/// A control that runs its handlers when clicked, if interactable.
class Button : public ComponentT<Button> {
 public:
  static constexpr const char* kTypeName = "Button";
  /// A button that is not interactable looks dimmed and ignores presses.
  bool interactable = true;
  /// Names of the operations this control runs, authored as
  /// "Component.Operation" (the game binds them to code at load).
  std::vector<std::string> onClick;
  /// The bound handlers, in authored order.
  std::vector<std::function<void()>> handlers;

  /// Runs the handlers if the button is interactable and active; true if it ran.
  bool Click() {
    if (!interactable || !isActiveAndEnabled()) return false;
    for (auto& h : handlers) h();
    return true;
  }
  /// Held down by the pointer, which is over it now (drawn darker).
  bool pressed() const { return _pressed; }
  /// Set by the event system.
  void SetPressed(bool on) { _pressed = on; }

  void VisitFields(FieldVisitor& v) override {
    v.Field("interactable", interactable);
    v.Field("onClick", onClick);
  }
  void OnDisable() override { _pressed = false; }

 private:
  bool _pressed = false;
};

}  // namespace engine
