/*
 * Each step first ages, moves and retires the particles already in the emitter's list, then
 * appends new ones, so a newborn is not moved until the next step. The emitter's position from the
 * step before is kept on the emitter and gives the path along which new particles are spread.
 * Bursts come before the playing check, and rate emission after it.
 */
#include "engine/render/ParticleSimulation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

Vector3 ParticleSimulation::EmitterPosition(const ParticleEmitter& emitter) {
  const Vector3 world = emitter.transform().position();
  return emitter.simulationSpace ? emitter.simulationSpace->InverseTransformPoint(world) : world;
}

void ParticleSimulation::Step(ParticleEmitter& e, float dt) {
  if (dt <= 0) return;

  // The living particles age and move; the spent ones go (order does not matter).
  std::vector<Particle>& ps = e.mutableParticles();
  // Clamped at zero: with drag 20 and dt 0.1 the factor would be -1 and turn the velocity round.
  const float keep = std::max(0.0f, 1.0f - e.drag * dt);
  for (size_t i = 0; i < ps.size();) {
    Particle& p = ps[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The last particle fills the gap and i stays put, so the moved one is still aged in this
      // step.
      p = ps.back();
      ps.pop_back();
      continue;
    }
    p.velocity.y -= e.gravity * dt;
    p.velocity *= keep;
    p.position += p.velocity * dt;
    ++i;
  }

  const Vector3 here = EmitterPosition(e);
  Vector3 last;
  // On the first step there is no earlier position, so nothing is smeared from the origin.
  if (!e.LastPosition(last)) last = here;
  e.SetLastPosition(here);

  for (int n = e.TakeBurst(); n > 0; --n) Spawn(e, here, 0);

  if (!e.isPlaying()) return;
  float emitting = dt;
  e.playTime += dt;
  if (e.duration > 0 && e.playTime >= e.duration) {
    // Only the part of the step before the end emits: duration 1, playTime reaching 1.05 with dt
    // 0.1 leaves 0.05.
    emitting = std::max(0.0f, dt - (e.playTime - e.duration));
    e.Stop();
  }
  // The fraction carries over: 30 a second at dt 1/60 adds 0.5, so one particle every second step.
  e.debt() += std::max(0.0f, e.rate * e.rateMultiplier) * emitting;
  const int due = static_cast<int>(e.debt());
  e.debt() -= static_cast<float>(due);
  // Particles made during one frame spread along the way the emitter moved,
  // the earlier ones a little older, so a fast ball leaves an unbroken trail.
  for (int i = 0; i < due; ++i) {
    const float f = static_cast<float>(i + 1) / static_cast<float>(due);
    Spawn(e, math::Lerp(last, here, f), (1 - f) * emitting);
  }
}

void ParticleSimulation::Spawn(ParticleEmitter& e, const Vector3& at, float age) {
  std::vector<Particle>& ps = e.mutableParticles();
  // At the cap the particle is dropped, not owed: Step has already taken it off the debt.
  if (static_cast<int>(ps.size()) >= e.maxParticles) return;
  Particle p;
  const Vector3 box{_random.Range(-0.5f, 0.5f), _random.Range(-0.5f, 0.5f), _random.Range(-0.5f, 0.5f)};
  p.position = at + e.startOffset + box * e.shapeSize;
  const float speedShare = 1 - e.variation * _random.Value();
  p.velocity = DirectionIn(e.direction, e.spread) * (e.startSpeed * speedShare);
  p.lifetime = std::max(e.startLifetime * (1 - e.variation * _random.Value()), 0.01f);
  p.size = e.startSize * (1 - 0.5f * e.variation * _random.Value());
  p.angle = e.randomAngle ? _random.Range(0.0f, 2 * math::kPi) : 0.0f;
  const float t = _random.Value();
  const Color& a = e.startColorMin;
  const Color& b = e.startColorMax;
  p.startColor = {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
  // At most half its life is spent at birth, so a long frame cannot create particles already
  // expired.
  p.age = std::min(age, p.lifetime * 0.5f);
  ps.push_back(p);
}

Vector3 ParticleSimulation::DirectionIn(const Vector3& axis, float spreadDegrees) {
  const Vector3 d = math::Normalized(axis);
  if (d == Vector3{0}) return math::Normalized(_random.InsideUnitSphere());
  if (spreadDegrees <= 0) return d;
  // Uniform over the cap of the unit sphere within the cone around d.
  const float cosMax = std::cos(std::min(spreadDegrees, 180.0f) * math::kDegToRad);
  // Equal heights on a sphere have equal area, so a uniform z does not crowd the axis; a spread of
  // 60 gives z from 0.5 to 1.
  const float z = _random.Range(cosMax, 1.0f);
  const float phi = _random.Range(0.0f, 2 * math::kPi);
  const float r = std::sqrt(std::max(0.0f, 1 - z * z));
  // A helper nearly parallel to d would make the cross product vanish and its normalisation fail.
  const Vector3 helper = std::abs(d.y) < 0.9f ? math::kUp : math::kRight;
  const Vector3 t1 = glm::normalize(glm::cross(helper, d));
  const Vector3 t2 = glm::cross(d, t1);
  return t1 * (r * std::cos(phi)) + t2 * (r * std::sin(phi)) + d * z;
}

Color ParticleSimulation::ColorOf(const ParticleEmitter& e, const Particle& p) {
  if (e.colorOverLifetime.keys.empty()) return p.startColor;
  const Color g = e.colorOverLifetime.Evaluate(p.age / p.lifetime);
  return {p.startColor.r * g.r, p.startColor.g * g.g, p.startColor.b * g.b, p.startColor.a * g.a};
}

float ParticleSimulation::SizeOf(const ParticleEmitter& e, const Particle& p) {
  return p.size * math::Lerp(1.0f, e.endSize, p.age / p.lifetime);
}

}  // namespace engine
