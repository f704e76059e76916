#include "engine/core/Random.h"

namespace engine {

Random::Random() : _gen(std::random_device{}()) {}

int Random::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
  std::uniform_int_distribution<uint64_t> dist(0, span - 1);
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(dist(_gen)));
}

float Random::Value() {
  // 32 random bits over 2^32 − 1 steps reach both 0 and 1 exactly.
  return static_cast<float>(static_cast<double>(_gen()) / 4294967295.0);
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

Vector3 Random::InsideUnitSphere() {
  for (;;) {
    const Vector3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

}  // namespace engine
