#pragma once
// A particle emitter's settings and state: playing or stopped, bursts, the
// start lifetime and size, a start colour drawn between two colours, the
// emission-rate multiplier and the colour over lifetime. The renderer
// simulates and draws the particles from these.

#include <vector>

#include "engine/core/Component.h"

namespace engine {

/// Colour keys along a particle's life (time 0…1).
struct ColorGradient {
  struct Key {
    float time;
    Color color;
  };
  std::vector<Key> keys;
  friend bool operator==(const ColorGradient&, const ColorGradient&) = default;
};

/// One emitter.
class ParticleEmitter : public ComponentT<ParticleEmitter> {
 public:
  static constexpr const char* kTypeName = "ParticleEmitter";

  /// Starts emitting (and simulating).
  void Play() { _playing = true; ++_plays; }
  /// Stops emitting; living particles fade out.
  void Stop() { _playing = false; }
  bool isPlaying() const { return _playing; }
  /// Emits `count` particles at once.
  void Emit(int count) { _pendingBurst += count; _emitted += count; }

  float startLifetime = 0.5f;
  float startSize = 0.2f;
  /// Start colour: drawn at random between these two.
  Color startColorMin{1, 1, 1, 1};
  Color startColorMax{1, 1, 1, 1};
  /// Particles per second, before the multiplier.
  float rate = 20;
  float rateMultiplier = 1;
  ColorGradient colorOverLifetime;
  bool playOnAwake = false;

  /// Particles asked for by Emit and not yet made (the renderer takes them).
  int TakeBurst() { int n = _pendingBurst; _pendingBurst = 0; return n; }
  /// Particles emitted by bursts since creation.
  int emittedCount() const { return _emitted; }
  int playCount() const { return _plays; }

  void VisitFields(FieldVisitor& v) override {
    v.Field("startLifetime", startLifetime);
    v.Field("startSize", startSize);
    v.Field("startColorMin", startColorMin);
    v.Field("startColorMax", startColorMax);
    v.Field("rate", rate);
    v.Field("rateMultiplier", rateMultiplier);
    v.Field("playOnAwake", playOnAwake);
  }
  void Awake() override {
    if (playOnAwake) Play();
  }

 private:
  bool _playing = false;
  int _pendingBurst = 0;
  int _emitted = 0;
  int _plays = 0;
};

}  // namespace engine
