#include "gyrel/view/effects/FracturableObject.h"

#include "engine/core/Object.h"
#include "engine/physics/Rigidbody.h"
#include "gyrel/view/PhaseOrder.h"

namespace gyrel {

namespace {

// The lists of debris that has ended, kept for the next debris: each copy of
// a debris template collects its bodies into lists of its own, and taking
// them over from an ended copy means breaking a piece in steady play takes
// nothing from the heap. Debris lives on the main thread only. Kept to the
// end of the process, so debris ended while statics are torn down can still
// hand its lists on.
template <class T>
std::vector<std::vector<T>>& SpareLists() {
  static auto* spares = new std::vector<std::vector<T>>();
  return *spares;
}

// Empties `list` and gives it room for `count` entries, taking over a spare
// one's room if it has none.
template <class T>
void TakeSpare(std::vector<T>& list, size_t count) {
  std::vector<std::vector<T>>& spares = SpareLists<T>();
  if (list.capacity() == 0 && !spares.empty()) {
    list = std::move(spares.back());
    spares.pop_back();
  }
  list.clear();
  list.reserve(count);
}

// Hands the room of `list` on to the spares.
template <class T>
void GiveSpare(std::vector<T>& list) {
  if (list.capacity() == 0) return;
  list.clear();
  SpareLists<T>().push_back(std::move(list));
}

}  // namespace

FracturableObject::FracturableObject(const FracturableObject& other)
    : engine::ComponentT<FracturableObject, engine::View>(other),
      explosionForce(other.explosionForce),
      extraUpwardForce(other.extraUpwardForce),
      explosionCenter(other.explosionCenter) {}

FracturableObject::~FracturableObject() {
  GiveSpare(rigidbodies);
  GiveSpare(firstPositions);
  GiveSpare(firstRotations);
}

int FracturableObject::Order() const { return order::kEffects; }

void FracturableObject::VisitFields(engine::FieldVisitor& v) {
  v.Field("explosionForce", explosionForce);
  v.Field("extraUpwardForce", extraUpwardForce);
  v.Field("explosionCenter", explosionCenter);
}

void FracturableObject::Awake() {
  engine::View::Awake();
  // Counted first, so each list is made at its full size at once.
  const size_t count = Count(gameObject());
  TakeSpare(rigidbodies, count);
  TakeSpare(firstPositions, count);
  TakeSpare(firstRotations, count);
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
size_t FracturableObject::Count(const engine::Object& object) {
  if (!object.activeSelf()) return 0;
  size_t n = 0;
  for (const auto& c : object.components()) n += dynamic_cast<engine::Rigidbody*>(c.get()) ? 1 : 0;
  for (const engine::Transform* child : object.transform().children()) n += Count(child->object());
  return n;
}

void FracturableObject::Collect(const engine::Object& object) {
  if (!object.activeSelf()) return;
  for (const auto& c : object.components()) {
    if (auto* body = dynamic_cast<engine::Rigidbody*>(c.get())) rigidbodies.push_back(body);
  }
  for (const engine::Transform* child : object.transform().children()) Collect(child->object());
}

void FracturableObject::OnEnable() {
  for (size_t i = 0; i < rigidbodies.size(); ++i) {
    engine::Transform& t = rigidbodies[i]->transform();
    t.SetLocalPosition(firstPositions[i]);
    t.SetLocalRotation(firstRotations[i]);
  }
  for (engine::Rigidbody* body : rigidbodies) {
    // Only the fall is stopped; a spin the fragment still has is kept.
    body->SetVelocity(engine::Vector3{0});
    const engine::Vector3 point = transform().position() + explosionCenter;
    body->AddExplosionForce(explosionForce, point, kExplosionRadius, extraUpwardForce,
                            engine::ForceMode::Impulse);
  }
}

}  // namespace gyrel
