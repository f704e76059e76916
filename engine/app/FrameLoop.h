#pragma once
// One frame of the game, top to bottom, so its order can be read in one place.

#include <functional>

namespace engine {

class Scene;
class Input;
class MainThreadQueue;
class PhysicsStepper;

/// Runs frames: input already polled, then time, first-frame steps, fixed
/// steps with physics and their buffered events, frame steps, delayed calls
/// and posted work, late steps, render, end-of-frame destruction.
class FrameLoop {
 public:
  FrameLoop(Scene& scene, MainThreadQueue& mainThread);

  /// The physics world stepped in the fixed steps (none: no physics).
  void SetPhysics(PhysicsStepper* physics) { _physics = physics; }
  /// Draws the scene and the UI and swaps (none in headless runs).
  void SetRender(std::function<void()> render) { _render = std::move(render); }

  /// Runs one frame of `unscaledSeconds` real time. Never blocks.
  void RunFrame(float unscaledSeconds);
  /// Frames so far in which a full-screen ad held the scene (its own clock did not move).
  long heldFrames() const { return _heldFrames; }

 private:
  Scene& _scene;
  MainThreadQueue& _mainThread;
  PhysicsStepper* _physics = nullptr;
  std::function<void()> _render;
  long _heldFrames = 0;
};

}  // namespace engine
