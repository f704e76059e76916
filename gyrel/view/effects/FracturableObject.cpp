/*
 * Makes a debris root explode afresh on each activation. Awake walks the hierarchy once and stores
 * the bodies with their starting local poses; OnEnable works from those lists, so bodies added
 * later take no part. The three lists run in parallel: one index means the same body in each.
 */
#include "gyrel/view/effects/FracturableObject.h"

#include "engine/core/Object.h"
#include "engine/physics/Rigidbody.h"
#include "gyrel/view/PhaseOrder.h"

namespace gyrel {

// The lists stay empty in the copy, since their pointers would lead to the source's fragments.
FracturableObject::FracturableObject(const FracturableObject& other)
    : engine::ComponentT<FracturableObject, engine::View>(other),
      explosionForce(other.explosionForce),
      extraUpwardForce(other.extraUpwardForce),
      explosionCenter(other.explosionCenter) {}

int FracturableObject::Order() const { return order::kEffects; }

void FracturableObject::VisitFields(engine::FieldVisitor& v) {
  v.Field("explosionForce", explosionForce);
  v.Field("extraUpwardForce", extraUpwardForce);
  v.Field("explosionCenter", explosionCenter);
}

void FracturableObject::Awake() {
  engine::View::Awake();
  rigidbodies.clear();
  Collect(gameObject());
  firstPositions.resize(rigidbodies.size());
  firstRotations.resize(rigidbodies.size());
  for (size_t i = 0; i < rigidbodies.size(); ++i) {
    const engine::Transform& t = rigidbodies[i]->transform();
    firstPositions[i] = t.localPosition();
    firstRotations[i] = t.localRotation();
  }
}

// The root wakes before its children are marked active, so "active" here is
// each object's own flag all the way down from the root.
void FracturableObject::Collect(const engine::Object& object) {
  // An inactive object cuts off its whole branch, active children included.
  if (!object.activeSelf()) return;
  for (const auto& c : object.components()) {
    if (auto* body = dynamic_cast<engine::Rigidbody*>(c.get())) rigidbodies.push_back(body);
  }
  for (const engine::Transform* child : object.transform().children()) Collect(child->object());
}

void FracturableObject::OnEnable() {
  // Poses come back before the impulse, because its direction and strength depend on where each
  // body is.
  for (size_t i = 0; i < rigidbodies.size(); ++i) {
    engine::Transform& t = rigidbodies[i]->transform();
    t.SetLocalPosition(firstPositions[i]);
    t.SetLocalRotation(firstRotations[i]);
  }
  for (engine::Rigidbody* body : rigidbodies) {
    // Only the fall is stopped; a spin the fragment still has is kept.
    body->SetVelocity(engine::Vector3{0});
    // A root at (2, 5, 0) with the default offset explodes at (2, 4.589, 0), just beneath itself.
    const engine::Vector3 point = transform().position() + explosionCenter;
    body->AddExplosionForce(explosionForce, point, kExplosionRadius, extraUpwardForce,
                            engine::ForceMode::Impulse);
  }
}

}  // namespace gyrel
