#pragma once
// Sits on every tier piece the ball can smash and swaps the piece for its
// debris: a copy of `fracturedVersion` appears at the piece's world pose and
// the piece itself vanishes. After the first swap `fracturedVersion` refers to
// the copy that was made, so a second swap copies that copy.

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/wiring/View.h"

namespace engine {
class Object;
class Transform;
}  // namespace engine

namespace gyrel {

/// A smashable tier piece.
class GyrelBase : public engine::ComponentT<GyrelBase, engine::View> {
 public:
  static constexpr const char* kTypeName = "GyrelBase";

  /// The debris that replaces this piece: the authored template at first,
  /// then the copy made by the last swap.
  const engine::Object* fracturedVersion = nullptr;

  void VisitFields(engine::FieldVisitor& v) override;

  /// Swaps the piece for debris that turns with the tower under
  /// `gameControllerTransform` (a direct hit).
  void BlowIntoPieces(engine::Transform& gameControllerTransform);
  /// Swaps the piece for debris that stays where it is (caught in a blast).
  void BlowIntoPieces();

 private:
  void Blow(engine::Transform* parent);

  // The authored template, kept for a swap after the last copy has gone.
  const engine::Object* _authoredDebris = nullptr;
  // Whether the copy `fracturedVersion` refers to still exists (null before the first swap).
  std::shared_ptr<const bool> _copyAlive;
};

}  // namespace gyrel
