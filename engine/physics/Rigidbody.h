#pragma once
// A body that physics moves: velocity, gravity, drag, impulses, the explosion
// push, kinematic and axis-freezing switches. Its shape is the first collider
// on the same object (none: it moves but touches nothing). The body writes its
// pose back to its transform after each step; a body whose transform or parent
// was moved by game code (the turning tower under debris, the ball put back at
// its start) continues from the moved pose. A kinematic body follows its
// transform instead. Velocities are kept while the object is inactive.

#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class btRigidBody;

namespace engine {

class Collider;
class PhysicsWorld;
namespace detail { struct BodyState; }

/// How AddForce, AddTorque and AddExplosionForce change the motion.
enum class ForceMode {
  Force,           ///< a force over the next 0.02 s step: Δv = F · 0.02 / mass
  Impulse,         ///< an instantaneous impulse: Δv = F / mass
  VelocityChange,  ///< Δv = F, whatever the mass
  Acceleration,    ///< an acceleration over the next step: Δv = F · 0.02
};

/// Axes a body may not move along or turn about (bit flags).
enum RigidbodyConstraints : uint32_t {
  kFreezeNone = 0,
  kFreezePositionX = 1u << 1,
  kFreezePositionY = 1u << 2,
  kFreezePositionZ = 1u << 3,
  kFreezeRotationX = 1u << 4,
  kFreezeRotationY = 1u << 5,
  kFreezeRotationZ = 1u << 6,
  kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
  kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
  kFreezeAll = kFreezePosition | kFreezeRotation,
};

/// A rigid body moved by the physics world.
class Rigidbody final : public ComponentT<Rigidbody> {
 public:
  static constexpr const char* kTypeName = "Rigidbody";

  Rigidbody();
  Rigidbody(const Rigidbody& other);
  ~Rigidbody() override;

  /// Mass in kilograms (> 0).
  float mass() const { return _mass; }
  void SetMass(float mass);
  /// Linear drag: each step the velocity is multiplied by max(0, 1 − drag · dt).
  float drag() const { return _drag; }
  void SetDrag(float drag) { _drag = drag; }
  /// Angular drag, applied the same way to the spin.
  float angularDrag() const { return _angularDrag; }
  void SetAngularDrag(float drag) { _angularDrag = drag; }
  /// Whether the world's gravity pulls the body.
  bool useGravity() const { return _useGravity; }
  void SetUseGravity(bool on);
  /// A kinematic body is not moved by physics; it follows its transform.
  bool isKinematic() const { return _isKinematic; }
  void SetKinematic(bool kinematic);
  /// Continuous: the world substeps so this body never passes a thin piece or
  /// trigger volume (the ball). Off: one check per substep the others ask for
  /// (debris). On by default.
  bool continuous() const { return _continuous; }
  void SetContinuous(bool on) { _continuous = on; }
  /// The frozen axes (RigidbodyConstraints flags).
  uint32_t constraints() const { return _constraints; }
  void SetConstraints(uint32_t constraints);

  /// Linear velocity in world space.
  Vector3 velocity() const;
  /// Sets the linear velocity (components along frozen axes are dropped).
  void SetVelocity(const Vector3& v);
  /// Spin in radians per second, world space.
  Vector3 angularVelocity() const;
  /// Sets the spin (components about frozen axes are dropped).
  void SetAngularVelocity(const Vector3& w);
  /// The body's world position (the physics pose; its transform's when outside the world).
  Vector3 position() const;

  /// Pushes the body's centre (no turn).
  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  /// Turns the body; Impulse gives Δω = I⁻¹ · torque.
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  /// The explosion push: along (body position − point lowered by
  /// upwardsModifier), of strength force · (1 − distance / radius) with the
  /// distance from the unlowered point; nothing beyond the radius; radius 0
  /// gives the full strength at any distance.
  void AddExplosionForce(float force, const Vector3& point, float radius,
                         float upwardsModifier = 0, ForceMode mode = ForceMode::Force);

  /// The collider that is this body's shape, if any.
  Collider* shapeCollider() const;
  /// Whether the body is registered with a physics world.
  bool inWorld() const;

  void VisitFields(FieldVisitor& v) override;
  std::string CheckAuthored() const override;
  void OnEnable() override;
  void OnDisable() override;
  void OnMarkedForDestroy() override;

 private:
  btRigidBody& Body() const;
  void ApplyDeltaV(const Vector3& dv);

  float _mass = 1;
  float _drag = 0;
  float _angularDrag = 0.05f;
  bool _useGravity = true;
  bool _isKinematic = false;
  bool _continuous = true;
  uint32_t _constraints = kFreezeNone;
  std::unique_ptr<detail::BodyState> _state;

  friend class PhysicsWorld;
  friend class Collider;
};

/// The explosion push on a body at `bodyPosition` (see Rigidbody::AddExplosionForce),
/// before the force mode divides by mass or time.
Vector3 ExplosionForceAt(float force, const Vector3& bodyPosition, const Vector3& point,
                         float radius, float upwardsModifier);

}  // namespace engine
