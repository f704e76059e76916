#pragma once
// Sits on each fragment of a debris template: the fragment starts a little
// larger than the piece it came from and shrinks away to nothing in scaled
// game time.

#include "engine/core/Component.h"
#include "engine/wiring/View.h"

namespace engine {
class Object;
class Rigidbody;
}  // namespace engine

namespace gyrel {

/// A shrinking debris fragment.
class FracturePiece : public engine::ComponentT<FracturePiece, engine::View> {
 public:
  static constexpr const char* kTypeName = "FracturePiece";

  /// The scale a fragment starts at when it becomes active.
  static constexpr float kStartScale = 1.25f;

  // --- Authored -------------------------------------------------------------
  /// Fraction of the remaining scale lost per second; 0 keeps the authored scale.
  float shrinkSpeed = 1;
  /// An effect template authored on fragments; no step spawns it.
  const engine::Object* disableEffect = nullptr;

  // --- State ----------------------------------------------------------------
  /// A body reference no step sets or uses.
  engine::Rigidbody* rb = nullptr;
  /// Set when the application quits.
  bool isQuitting = false;

  uint32_t Phases() const override { return engine::kPhaseUpdate; }
  int Order() const override;
  void VisitFields(engine::FieldVisitor& v) override;

  void OnEnable() override;
  void Update() override;
  void OnApplicationQuit() override;
};

}  // namespace gyrel
