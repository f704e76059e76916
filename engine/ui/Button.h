#pragma once
// A button: answers a click or tap when interactable.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

/// A control that runs its handlers when clicked, if interactable.
class Button : public ComponentT<Button> {
 public:
  static constexpr const char* kTypeName = "Button";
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
  void VisitFields(FieldVisitor& v) override {
    v.Field("interactable", interactable);
    v.Field("onClick", onClick);
  }
};

}  // namespace engine
