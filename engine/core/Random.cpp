/*
 * Every number is built from raw 32-bit draws of one source, which reads the main generator or,
 * between Replay and EndReplay, the draws handed in.
 */
#include "engine/core/Random.h"

namespace engine {

Random::Random() { _source.gen.seed(std::random_device{}()); }

Random::Source::result_type Random::Source::operator()() {
  if (!replaying) {
    ++taken;
    return gen();
  }
  if (!replay.empty()) {
    const uint32_t draw = replay.front();
    replay = replay.subspan(1);
    return draw;
  }
  ++beyond;
  return spare();
}

int Random::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  // Widened before subtracting, since the difference can overflow int: −2147483648 to 2147483647
  // gives a span of 4294967295.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
  std::uniform_int_distribution<uint64_t> dist(0, span - 1);
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(dist(_source)));
}

float Random::Value() {
  // 32 random bits over 2^32 − 1 steps reach both 0 and 1 exactly.
  return static_cast<float>(static_cast<double>(_source()) / 4294967295.0);
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

Vector3 Random::InsideUnitSphere() {
  // Points of the cube are redrawn until one lands in the sphere, which keeps them uniform; each
  // try costs three draws, so the total varies.
  for (;;) {
    const Vector3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

void Random::Take(size_t count, std::vector<uint32_t>& out) {
  for (size_t i = 0; i < count; ++i) out.push_back(static_cast<uint32_t>(_source()));
}

// Only a view is kept, so the caller's draws must stay alive and unmoved until EndReplay.
void Random::Replay(std::span<const uint32_t> draws) {
  _source.replaying = true;
  _source.replay = draws;
  _source.beyond = 0;
}

bool Random::EndReplay() {
  const bool exact = _source.beyond == 0 && _source.replay.empty();
  _source.replaying = false;
  _source.replay = {};
  return exact;
}

}  // namespace engine
