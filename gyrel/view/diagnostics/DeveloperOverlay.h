#pragma once
// The developer's overlay: F3 shows or hides the frame-rate label. The label
// sits on an object of its own, hidden at load, so the game's screen carries
// nothing of it until asked.

#include <string>

#include "engine/core/Component.h"
#include "gyrel/view/PhaseOrder.h"

namespace engine {
class Object;
}  // namespace engine

namespace gyrel {

/// Toggles the frame-rate label with F3.
class DeveloperOverlay : public engine::ComponentT<DeveloperOverlay> {
 public:
  static constexpr const char* kTypeName = "DeveloperOverlay";

  /// The object F3 shows and hides. Authored.
  engine::Object* fpsLabel = nullptr;

  void VisitFields(engine::FieldVisitor& v) override { v.ObjectRef("fpsLabel", fpsLabel, engine::kRequired); }
  uint32_t Phases() const override { return engine::kPhaseUpdate; }
  int Order() const override { return order::kDiagnostics; }
  void Update() override;
};

}  // namespace gyrel
