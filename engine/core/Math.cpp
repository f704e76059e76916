#include "engine/core/Math.h"

#include <cmath>

namespace engine::math {

Quaternion AngleAxis(float degrees, const Vector3& axis) {
  return glm::angleAxis(degrees * kDegToRad, glm::normalize(axis));
}

Quaternion Euler(const Vector3& d) {
  const Quaternion qx = glm::angleAxis(d.x * kDegToRad, kRight);
  const Quaternion qy = glm::angleAxis(d.y * kDegToRad, kUp);
  const Quaternion qz = glm::angleAxis(d.z * kDegToRad, kForward);
  return qy * qx * qz;
}

namespace {
float Wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  // fmod can hand back 360 after rounding a tiny negative value.
  if (r >= 360.0f) r -= 360.0f;
  return r;
}
}  // namespace

Vector3 ToEuler(const Quaternion& q) {
  // R = Ry * Rx * Rz; the entries below are read from that product.
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // glm is column-major: m[col][row].
  const float m12 = m[2][1];
  const float sx = -m12;
  float x, y, z;
  if (std::abs(sx) > 0.999999f) {
    // Gimbal lock at x = ±90: all of the turn about the vertical goes to y.
    x = sx > 0 ? 90.0f : -90.0f;
    z = 0;
    const float m00 = m[0][0];
    const float m20 = m[0][2];
    y = std::atan2(-m20, m00) * kRadToDeg;
  } else {
    x = std::asin(sx) * kRadToDeg;
    y = std::atan2(m[2][0], m[2][2]) * kRadToDeg;
    z = std::atan2(m[0][1], m[1][1]) * kRadToDeg;
  }
  return {Wrap360(x), Wrap360(y), Wrap360(z)};
}

Vector3 Normalized(const Vector3& v) {
  const float len = glm::length(v);
  if (len < 1e-5f) return Vector3{0};
  return v / len;
}

Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity,
                   float smoothTime, float deltaTime) {
  smoothTime = smoothTime < 0.0001f ? 0.0001f : smoothTime;
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const Vector3 change = current - target;
  const Vector3 temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * e;
  Vector3 output = target + (change + temp) * e;
  if (glm::dot(target - current, output - target) > 0) {
    output = target;
    velocity = Vector3{0};
  }
  return output;
}

}  // namespace engine::math
