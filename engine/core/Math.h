#pragma once
// Vectors, quaternions and colours in the engine's conventions: world space is
// left-handed (x right, y up, z forward); Euler angles are in degrees, applied
// z first, then x, then y, about fixed axes (q = Qy * Qx * Qz).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

/// An RGBA colour with float channels in 0…1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
};

namespace math {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDegToRad = kPi / 180.0f;
inline constexpr float kRadToDeg = 180.0f / kPi;

/// The world's up axis (0, 1, 0).
inline constexpr Vector3 kUp{0, 1, 0};
/// The world's forward axis (0, 0, 1).
inline constexpr Vector3 kForward{0, 0, 1};
/// The world's right axis (1, 0, 0).
inline constexpr Vector3 kRight{1, 0, 0};

/// The rotation of Euler angles in degrees (z, then x, then y, fixed axes).
Quaternion Euler(const Vector3& degrees);
inline Quaternion Euler(float x, float y, float z) { return Euler(Vector3{x, y, z}); }

/// Euler angles in degrees (each in 0…360) of a rotation; stable at x = ±90°,
/// where z is read back as 0 and the whole turn about the up axis goes to y.
Vector3 ToEuler(const Quaternion& q);

/// A rotation of `degrees` about `axis` (normalised here).
Quaternion AngleAxis(float degrees, const Vector3& axis);

/// Identity rotation.
inline Quaternion Identity() { return Quaternion(1, 0, 0, 0); }

/// Linear interpolation with t clamped to 0…1.
inline float Lerp(float a, float b, float t) {
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return a + (b - a) * t;
}
/// Linear interpolation of vectors with t clamped to 0…1.
inline Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return a + (b - a) * t;
}
inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

/// The unit vector of v, or zero for a vector too short to have a direction.
Vector3 Normalized(const Vector3& v);

/// Critically damped glide towards `target` with no speed limit; `velocity`
/// carries the glide's state between calls.
Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity,
                   float smoothTime, float deltaTime);

}  // namespace math
}  // namespace engine
