#pragma once
// A particle emitter: its authored look (start lifetime, size, a start colour
// drawn between two colours, speed, direction and spread, gravity, colour and
// size over lifetime, the sprite's shape and blending), whether it is playing,
// and the particles it has alive. The game plays, stops and bursts it; the
// effects renderer (EffectsRenderer) moves its particles on scaled game time
// and draws them, so an emitter whose scene has no window only keeps its
// settings. Activating its object restarts it when `playOnAwake` is set
// (effects are replayed by hiding, moving and showing them); deactivating it
// clears its particles.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Renderer.h"

namespace engine {

/// Colour keys along a particle's life (time 0…1).
struct ColorGradient {
  struct Key {
    float time;
    Color color;
  };
  std::vector<Key> keys;
  friend bool operator==(const ColorGradient&, const ColorGradient&) = default;

  /// The colour at `t` (0…1): keys blended linearly, the ends held; white
  /// when there are no keys.
  Color Evaluate(float t) const;
  /// A gradient of `colors` spaced evenly from time 0 to 1.
  static ColorGradient Even(const std::vector<Color>& colors);
};

/// One living particle, in its emitter's simulation space.
struct Particle {
  Vector3 position{0};
  Vector3 velocity{0};
  float age = 0;
  float lifetime = 1;
  float size = 0.1f;
  /// Turn of the sprite about its facing axis, in radians.
  float angle = 0;
  Color startColor;
};

/// A list that a copied emitter never inherits: a copy starts with no
/// particles of its own.
struct ParticleList {
  std::vector<Particle> items;
  ParticleList() = default;
  ParticleList(const ParticleList&) {}
  ParticleList& operator=(const ParticleList&) { return *this; }
};

/// One emitter.
class ParticleEmitter : public ComponentT<ParticleEmitter, Renderer> {
 public:
  static constexpr const char* kTypeName = "ParticleEmitter";
  Kind kind() const override { return Kind::Particles; }

  /// How a particle's sprite is shaped (drawn by our own shader, no texture).
  enum class Shape { Soft, Disc, Square, Ring };
  /// How a particle's sprite is turned.
  enum class Align { Camera, Flat };

  // --- Operations ---------------------------------------------------------------
  /// Starts emitting; an emitter that was stopped also fires its `burst`.
  void Play();
  /// Stops emitting; living particles live out their lifetimes.
  void Stop() { _playing = false; }
  bool isPlaying() const { return _playing; }
  /// Emits `count` particles at once.
  void Emit(int count) { _pendingBurst += count; _emitted += count; }
  /// Removes every living particle.
  void Clear() { _particles.items.clear(); _debt = 0; _hasLastPosition = false; }

  // --- Authored -------------------------------------------------------------------
  float startLifetime = 0.5f;
  float startSize = 0.2f;
  /// Start colour: drawn at random between these two.
  Color startColorMin{1, 1, 1, 1};
  Color startColorMax{1, 1, 1, 1};
  /// Particles per second, before the multiplier.
  float rate = 20;
  float rateMultiplier = 1;
  /// Multiplies the start colour over a particle's life (empty: unchanged).
  ColorGradient colorOverLifetime;
  /// Restarts (clears and plays) whenever the object becomes active.
  bool playOnAwake = false;
  /// Particles emitted at once whenever a stopped emitter starts playing.
  int burst = 0;
  /// Seconds of emission after Play; then the emitter stops itself (0: endless).
  float duration = 0;
  /// Start speed along the start direction, in units per second.
  float startSpeed = 0;
  /// Fraction by which a particle's speed, lifetime and size may fall short
  /// of their start values (0…1), drawn per particle.
  float variation = 0;
  /// The middle of the start directions (in the simulation space).
  Vector3 direction{0, 1, 0};
  /// Half-angle in degrees of the cone of start directions (180: all round).
  float spread = 0;
  /// Downward acceleration in units per second squared.
  float gravity = 0;
  /// Fraction of its speed a particle loses per second.
  float drag = 0;
  /// Offset of every new particle from the emitter (in the simulation space).
  Vector3 startOffset{0};
  /// Full size of the box new particles appear in, centred on the emitter.
  Vector3 shapeSize{0};
  /// A particle's size at the end of its life, as a multiple of its start size.
  float endSize = 1;
  /// Camera-facing particles lengthen along their motion by this many
  /// seconds of travel (speed lines, streaks); 0 keeps them square.
  float stretch = 0;
  /// Sprites lie in random turns (decals, confetti, shards).
  bool randomAngle = false;
  Shape shape = Shape::Soft;
  Align align = Align::Camera;
  /// Adds light (glows, sparks) instead of covering what lies behind.
  bool additive = false;
  /// At most this many particles live at once.
  int maxParticles = 256;
  /// The most any emitter may keep alive, and the largest burst.
  static constexpr int kMaxParticles = 10000;
  /// The highest authored emission rate, particles a second.
  static constexpr float kMaxRate = 10000;
  /// The highest authored rate multiplier (the game raises it to 200 in super speed).
  static constexpr float kMaxRateMultiplier = 1000;
  /// Where particles live once emitted: null for the world (they stay where
  /// they were made); the emitter's own object to travel with it; or
  /// another object (splashes on the tower turn with the tower).
  Transform* simulationSpace = nullptr;

  // --- State read by the renderer and tests -----------------------------------------
  /// Particles asked for by Emit or the burst and not yet made (the simulation takes them).
  int TakeBurst() { int n = _pendingBurst; _pendingBurst = 0; return n; }
  /// Particles emitted by Emit since creation.
  int emittedCount() const { return _emitted; }
  int playCount() const { return _plays; }
  /// The living particles.
  const std::vector<Particle>& particles() const { return _particles.items; }
  std::vector<Particle>& mutableParticles() { return _particles.items; }
  /// Scaled seconds since the emitter last started playing.
  float playTime = 0;
  /// Particles owed by the rate and not yet made (below one).
  float& debt() { return _debt; }
  /// The emitter's position in its simulation space at the previous step, so
  /// particles made between two frames spread along the way it moved.
  bool LastPosition(Vector3& out) const { out = _lastPosition; return _hasLastPosition; }
  void SetLastPosition(const Vector3& p) { _lastPosition = p; _hasLastPosition = true; }

  // --- Life cycle ---------------------------------------------------------------------
  void VisitFields(FieldVisitor& v) override;
  std::string CheckAuthored() const override;
  void Loaded() override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  // The authored lists in their runtime forms, made once.
  void Prepare();
  bool _prepared = false;
  ColorGradient _authoredGradient;
  bool _hasAuthoredShape = false;
  Shape _authoredShape{};
  bool _hasAuthoredAlign = false;
  Align _authoredAlign{};

  bool _playing = false;
  int _pendingBurst = 0;
  int _emitted = 0;
  int _plays = 0;
  float _debt = 0;
  bool _hasLastPosition = false;
  Vector3 _lastPosition{0};
  ParticleList _particles;
  // Authored as plain lists, turned into their runtime forms at creation.
  std::vector<Color> _colorKeys;
  std::string _shapeName;  // "soft", "disc", "square" or "ring"; empty keeps `shape`
  std::string _alignName;  // "camera" or "flat"; empty keeps `align`
};

}  // namespace engine
