#pragma once
// Settles an obstacle block's shape: stretches it along its local z axis (its
// thickness, so it stands proud of the walls). The base of the four obstacle
// motions, which share its turning and random-start helpers.

#include <cstdint>
#include <span>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/wiring/View.h"

namespace gyrel {

class FarBlocks;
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
  /// A moving block joins the far tower's sleepers (FarBlocks), if the scene has them.
  void Start() override;
  void OnDisable() override;
  void OnMarkedForDestroy() override;
  /// Moves the block on as its frame steps would have over frames of these
  /// scaled lengths (a tall tower's tier made after the rest of the tower
  /// catches up with the blocks made with it).
  void CatchUp(std::span<const float> frameSeconds) {
    for (float seconds : frameSeconds) Step(seconds);
  }
  /// The turn the block still owes while out of sight, in degrees.
  float owedDegrees() const { return _owedDegrees; }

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
  friend class FarBlocks;
  /// How far the block's mesh reaches from its origin, in world units.
  float Reach() const;
  /// Moves the block on over frames in which it was out of reach and out of
  /// sight, as its frame steps did then: each only adds to the turn owed.
  void CatchUpUnseen(std::span<const float> frameSeconds);
  /// Whether it takes frame steps (the still block does not).
  bool Moves() const { return (Phases() & engine::kPhaseUpdate) != 0; }

  // Set while replaying frames nobody saw: the turn is owed without asking.
  bool _unseen = false;
  // The far tower's bookkeeping of this block (FarBlocks); a copy of the
  // block starts without any.
  struct FarPlace {
    FarPlace() = default;
    FarPlace(const FarPlace&) {}
    FarPlace& operator=(const FarPlace&) = default;
    int64_t slice = 0;
    uint32_t slot = 0;
    float y = 0;  // the height of its origin, where it turns
    int64_t asleepSince = -1;  // the first frame it missed; -1 while awake
    long eligibleFrom = 0;     // the first frame it may fall asleep in
    bool joined = false;
    bool newcomer = false;
  } _far;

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
