#pragma once
// Something that takes the whole screen over the game (a full-screen ad).
// While it holds, a frame runs only its own step and the render: the scene's
// time, physics, frame steps and delayed calls stand still, so the game
// resumes exactly where it was. This is not an application pause: nothing
// of the game hears of it.

namespace engine {

/// Registered as a scene service; the frame loop asks it every frame.
class SceneHold {
 public:
  virtual ~SceneHold() = default;
  /// Whether this frame is held.
  virtual bool Holding() const = 0;
  /// The held frame's only step, with the frame's real time.
  virtual void HeldFrame(float unscaledSeconds) = 0;
};

}  // namespace engine
