#pragma once
// Game time: the only place that knows the global time scale.

namespace engine {

/// Frame times and the global time scale of one running scene.
class Time {
 public:
  /// The components' physics step, in seconds of scaled time.
  static constexpr float kFixedStepSeconds = 0.02f;
  /// At most this many physics steps run in one frame, so a long frame
  /// cannot snowball into ever longer frames.
  static constexpr int kMaxStepsPerFrame = 5;

  /// Scaled seconds since the previous frame (unscaled × time scale); inside
  /// the physics step it is the fixed step.
  float deltaTime() const { return _inFixedStep ? kFixedStepSeconds : _deltaTime; }
  /// Real seconds since the previous frame.
  float unscaledDeltaTime() const { return _unscaledDeltaTime; }
  /// Scaled seconds since start-up.
  double time() const { return _time; }
  /// Real seconds since start-up (simulated in headless runs).
  double realtimeSinceStartup() const { return _realtime; }
  /// The global time scale (1 normal, 0 stopped).
  float timeScale() const { return _timeScale; }
  void SetTimeScale(float s) { _timeScale = s < 0 ? 0 : s; }
  /// Frames begun since start-up.
  long frameCount() const { return _frameCount; }
  /// The fixed step length.
  float fixedDeltaTime() const { return kFixedStepSeconds; }

  /// Starts a frame of `unscaled` real seconds (called by the frame loop).
  void BeginFrame(float unscaled) {
    _unscaledDeltaTime = unscaled;
    _deltaTime = unscaled * _timeScale;
    _time += _deltaTime;
    _realtime += unscaled;
    _fixedAccumulator += _deltaTime;
    ++_frameCount;
  }
  /// Takes one fixed step from the accumulated scaled time, if a whole one is there.
  bool TakeFixedStep() {
    if (_fixedAccumulator + 1e-6 < kFixedStepSeconds) return false;
    _fixedAccumulator -= kFixedStepSeconds;
    return true;
  }
  /// Drops accumulated time that could not be stepped this frame.
  void CapAccumulator() {
    if (_fixedAccumulator > kFixedStepSeconds) _fixedAccumulator = kFixedStepSeconds;
  }
  void SetInFixedStep(bool v) { _inFixedStep = v; }
  bool inFixedStep() const { return _inFixedStep; }

 private:
  float _deltaTime = 0;
  float _unscaledDeltaTime = 0;
  float _timeScale = 1;
  double _time = 0;
  double _realtime = 0;
  double _fixedAccumulator = 0;
  long _frameCount = 0;
  bool _inFixedStep = false;
};

}  // namespace engine
