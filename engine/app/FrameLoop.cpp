#include "engine/app/FrameLoop.h"

#include "engine/app/SceneHold.h"

#include "engine/core/MainThreadQueue.h"
#include "engine/core/PhysicsStepper.h"
#include "engine/core/Scene.h"

namespace engine {

FrameLoop::FrameLoop(Scene& scene, MainThreadQueue& mainThread)
    : _scene(scene), _mainThread(mainThread) {}

void FrameLoop::RunFrame(float unscaledSeconds) {
  // 1. Input was polled by the caller (window events or a headless script).

  // A full-screen ad holds the scene: only the ad's screen runs, then the
  // render (the held scene under the ad). No time passes for the game.
  if (SceneHold* hold = _scene.GetService<SceneHold>(); hold && hold->Holding()) {
    ++_heldFrames;
    hold->HeldFrame(unscaledSeconds);
    if (_render) _render();
    return;
  }

  // 2. Time: unscaled frame time, and scaled time = unscaled × time scale.
  Time& time = _scene.time();
  time.BeginFrame(unscaledSeconds);

  // 3. First-frame steps of components that have not had one, before their
  //    first physics step (in Order: the game controller before the UI).
  _scene.RunStarts();

  // 4. Physics: whole fixed steps of 0.02 s of scaled time; the components'
  //    step, one world step, then the buffered contact and trigger events.
  int steps = 0;
  while (steps < Time::kMaxStepsPerFrame && time.TakeFixedStep()) {
    time.SetInFixedStep(true);
    _scene.RunFixedUpdate();
    if (_physics) {
      _physics->Step(Time::kFixedStepSeconds);
      _physics->DeliverEvents();
    }
    time.SetInFixedStep(false);
    _scene.RunStarts();
    ++steps;
  }
  if (steps == Time::kMaxStepsPerFrame) time.CapAccumulator();

  // 5. Frame steps of active components, in Order.
  _scene.RunUpdate();

  // 6. Delayed calls, repeating calls and routines due in scaled time; then
  //    the work other threads handed to the main thread.
  _scene.scheduler().Advance(time.deltaTime());
  _mainThread.Drain();

  // 7. Late frame steps (the camera).
  _scene.RunStarts();
  _scene.RunLateUpdate();

  // 8. Render the scene, then the UI, then swap (headless: nothing).
  if (_render) _render();

  // 9. Destroy what was marked this frame (it already left the physics world).
  _scene.FlushDestroyed();
}

}  // namespace engine
