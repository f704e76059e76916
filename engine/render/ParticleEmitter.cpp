#include "engine/render/ParticleEmitter.h"

#include <cmath>

#include "engine/core/QuoteText.h"

namespace engine {

namespace {

bool ShapeFromName(const std::string& name, ParticleEmitter::Shape& out) {
  if (name == "soft") out = ParticleEmitter::Shape::Soft;
  else if (name == "disc") out = ParticleEmitter::Shape::Disc;
  else if (name == "square") out = ParticleEmitter::Shape::Square;
  else if (name == "ring") out = ParticleEmitter::Shape::Ring;
  else return false;
  return true;
}

bool AlignFromName(const std::string& name, ParticleEmitter::Align& out) {
  if (name == "camera") out = ParticleEmitter::Align::Camera;
  else if (name == "flat") out = ParticleEmitter::Align::Flat;
  else return false;
  return true;
}

Color Mix(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

Color ColorGradient::Evaluate(float t) const {
  if (keys.empty()) return {};
  if (t <= keys.front().time) return keys.front().color;
  for (size_t i = 1; i < keys.size(); ++i) {
    const Key& a = keys[i - 1];
    const Key& b = keys[i];
    if (t <= b.time) {
      const float span = b.time - a.time;
      return span > 0 ? Mix(a.color, b.color, (t - a.time) / span) : b.color;
    }
  }
  return keys.back().color;
}

ColorGradient ColorGradient::Even(const std::vector<Color>& colors) {
  ColorGradient g;
  const size_t n = colors.size();
  for (size_t i = 0; i < n; ++i) {
    const float t = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
    g.keys.push_back({t, colors[i]});
  }
  return g;
}

void ParticleEmitter::Play() {
  if (!_playing) {
    // A burst belongs to the start of a play, not to every call: the ball
    // plays its speed effects again on every change of the multiplier.
    _pendingBurst += burst;
    playTime = 0;
  }
  _playing = true;
  ++_plays;
}

void ParticleEmitter::VisitFields(FieldVisitor& v) {
  v.Field("startLifetime", startLifetime);
  v.Field("startSize", startSize);
  v.Field("startColorMin", startColorMin);
  v.Field("startColorMax", startColorMax);
  v.Field("rate", rate);
  v.Field("rateMultiplier", rateMultiplier);
  v.Field("playOnAwake", playOnAwake);
  v.Field("colorOverLifetime", _colorKeys);
  v.Field("burst", burst);
  v.Field("duration", duration);
  v.Field("startSpeed", startSpeed);
  v.Field("variation", variation);
  v.Field("direction", direction);
  v.Field("spread", spread);
  v.Field("gravity", gravity);
  v.Field("drag", drag);
  v.Field("startOffset", startOffset);
  v.Field("shapeSize", shapeSize);
  v.Field("endSize", endSize);
  v.Field("stretch", stretch);
  v.Field("randomAngle", randomAngle);
  v.Field("shape", _shapeName);
  v.Field("align", _alignName);
  v.Field("additive", additive);
  v.Field("maxParticles", maxParticles);
  v.Field("visible", visible);
  v.TransformRef("simulationSpace", simulationSpace);
}

std::string ParticleEmitter::CheckAuthored() const {
  Shape s;
  Align a;
  if (!_shapeName.empty() && !ShapeFromName(_shapeName, s)) {
    return "ParticleEmitter shape " + QuoteForMessage(_shapeName) + " is not soft, disc, square or ring";
  }
  if (!_alignName.empty() && !AlignFromName(_alignName, a)) {
    return "ParticleEmitter align " + QuoteForMessage(_alignName) + " is not camera or flat";
  }
  if (startLifetime <= 0) return "ParticleEmitter startLifetime must be above 0";
  if (maxParticles < 1 || maxParticles > kMaxParticles) {
    return "ParticleEmitter maxParticles must lie in 1…" + std::to_string(kMaxParticles);
  }
  if (rate < 0 || burst < 0) return "ParticleEmitter rate and burst cannot be negative";
  // Particles beyond maxParticles are never made, but the count of those
  // asked for must stay a sane number too.
  if (burst > kMaxParticles) return "ParticleEmitter burst must be at most " + std::to_string(kMaxParticles);
  if (rate > kMaxRate) return "ParticleEmitter rate must be at most " + std::to_string(static_cast<int>(kMaxRate)) + " a second";
  if (rateMultiplier < 0 || rateMultiplier > kMaxRateMultiplier) {
    return "ParticleEmitter rateMultiplier must lie in 0…" + std::to_string(static_cast<int>(kMaxRateMultiplier));
  }
  if (variation < 0 || variation > 1) return "ParticleEmitter variation must lie in 0…1";
  return {};
}

// The gradient, shape and alignment are made from their authored forms at
// load, and the particle list gets its room, so an emitter that first wakes
// in play (the ball's speed effects) takes nothing from the heap then.
void ParticleEmitter::Loaded() {
  Prepare();
  colorOverLifetime.keys.reserve(_authoredGradient.keys.size());
  _particles.items.reserve(static_cast<size_t>(maxParticles > 0 ? maxParticles : 1));
}

void ParticleEmitter::Prepare() {
  _prepared = true;
  if (!_colorKeys.empty()) _authoredGradient = ColorGradient::Even(_colorKeys);
  _authoredShape = shape;
  _hasAuthoredShape = !_shapeName.empty() && ShapeFromName(_shapeName, _authoredShape);
  _authoredAlign = align;
  _hasAuthoredAlign = !_alignName.empty() && AlignFromName(_alignName, _authoredAlign);
}

void ParticleEmitter::Awake() {
  // An emitter made in code, not by content, is prepared when it wakes.
  if (!_prepared) Prepare();
  if (!_colorKeys.empty()) colorOverLifetime = _authoredGradient;
  if (_hasAuthoredShape) shape = _authoredShape;
  if (_hasAuthoredAlign) align = _authoredAlign;
  _particles.items.reserve(static_cast<size_t>(maxParticles > 0 ? maxParticles : 1));
}

void ParticleEmitter::OnEnable() {
  Renderer::OnEnable();
  if (playOnAwake) {
    // Shown again: the effect starts over where it now stands.
    Clear();
    _playing = false;
    _pendingBurst = 0;
    Play();
  }
}

void ParticleEmitter::OnDisable() {
  Renderer::OnDisable();
  Clear();
  _pendingBurst = 0;
}

}  // namespace engine
