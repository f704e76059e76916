#pragma once
// Settles an obstacle block's shape: stretches it along its local z axis (its
// thickness, so it stands proud of the walls). The base of the four obstacle
// motions, which share its turning and random-start helpers.

#include <span>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/wiring/View.h"

namespace gyrel {

class PlayFocus;

/// A deadly block of a tier, stretched to `startSize` along local z.
class Obstacle : public engine::ComponentT<Obstacle, engine::View> {
 public:
  static constexpr const char* kTypeName = "Obstacle";

  /// The block's local z scale; 0 leaves the authored scale alone.
  float startSize = 1.1f;

  int Order() const override;
  void VisitFields(engine::FieldVisitor& v) override;

  /// Stretches the block to `startSize` along local z (unless it is 0).
  void OnEnable() override;
  /// Moves the block on as its frame steps would have over frames of these
  /// scaled lengths (a tall tower's tier made after the rest of the tower
  /// catches up with the blocks made with it).
  void CatchUp(std::span<const float> frameSeconds) {
    for (float seconds : frameSeconds) Step(seconds);
  }

 protected:
  /// The motion blocks' shape: slightly narrowed, stretched to `startSize`
  /// whatever it is (so a `startSize` of 0 flattens the block).
  void ApplyMotionScale();
  /// Lays the block flat at a random yaw in [0, 360] (world rotation) and
  /// returns a random direction, −1 or +1.
  int PickRandomStart();
  /// Turns the block by `degrees` about its parent's up axis.
  void TurnAboutParentUp(float degrees);
  /// One frame step's motion over `seconds` of scaled time (a still block: none).
  virtual void Step(float seconds) { (void)seconds; }
  /// `direction` × `speed` × `seconds`, in degrees.
  static float FrameTurn(int direction, float speed, float seconds) {
    return static_cast<float>(direction) * speed * seconds;
  }
  /// The reversed direction: 1 becomes −1, anything else becomes 1.
  static int Reversed(int direction) { return direction == 1 ? -1 : 1; }
 private:
  /// How far the block's mesh reaches from its origin, in world units.
  float Reach() const;

  // The turn a block out of sight still owes (see TurnAboutParentUp).
  float _owedDegrees = 0;
  PlayFocus* _focus = nullptr;
  // Where the block turns (its origin, on the tower axis) and how far its
  // mesh reaches from there.
  engine::Vector3 _centre{0};
  float _reach = 0;
  bool _focusLooked = false;
};

}  // namespace gyrel
