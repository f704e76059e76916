#pragma once
// What the frame loop needs of the physics world, so the core does not
// depend on the physics library.

namespace engine {

/// One physics world as the frame loop drives it.
class PhysicsStepper {
 public:
  virtual ~PhysicsStepper() = default;
  /// Advances the world by `dt` seconds (may substep inside).
  virtual void Step(float dt) = 0;
  /// Hands the contact-start and trigger-entry events buffered during the
  /// step to the components, in the order they happened.
  virtual void DeliverEvents() = 0;
};

}  // namespace engine
