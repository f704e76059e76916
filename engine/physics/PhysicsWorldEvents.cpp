// The physics world: contacts found after each substep, then delivered to
// the components as events.

#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

using namespace detail;

// ---- [Contacts] --------------------------------------------------------------

void PhysicsWorld::Impl::ForgetPairs(const Collider* c) {
  touching.erase(std::remove_if(touching.begin(), touching.end(),
                                [c](const Pair& p) { return p.a == c || p.b == c; }),
                 touching.end());
}

void PhysicsWorld::Impl::DropEvents(const Collider* c) {
  for (Event& e : events) {
    if (e.a == c || e.b == c) e.dead = true;
  }
}

bool PhysicsWorld::Impl::Moves(const btCollisionObject* o) {
  return !o->isStaticOrKinematicObject();
}

Vector3 PhysicsWorld::Impl::VelocityBefore(const Collider* c) const {
  const detail::ColliderState& s = StateOf(const_cast<Collider&>(*c));
  return s.body ? StateOf(*s.body).preVelocity : Vector3{0};
}

// Finds the pairs touching after a substep; those that did not touch
// before become events.
void PhysicsWorld::Impl::ScanContacts() {
  scan.clear();
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    Collider* c0 = ColliderOf(m->getBody0());
    Collider* c1 = ColliderOf(m->getBody1());
    if (!c0 || !c1) continue;
    const bool trigger = c0->isTrigger() || c1->isTrigger();
    if (trigger) {
      // A trigger volume reports rigid bodies only.
      if (!StateOf(*c0).body && !StateOf(*c1).body) continue;
    } else if (!Moves(m->getBody0()) && !Moves(m->getBody1())) {
      continue;
    }
    const float limit = trigger ? 0.0f : kTouchDistance;
    int first = -1;
    for (int j = 0; j < points && first < 0; ++j) {
      if (m->getContactPoint(j).getDistance() <= limit) first = j;
    }
    if (first < 0) continue;
    const uint64_t s0 = Serial(c0), s1 = Serial(c1);
    scan.push_back(s0 < s1 ? Pair{c0, c1, s0, s1, i, first} : Pair{c1, c0, s1, s0, i, first});
  }
  // Of the manifolds of one pair of colliders the first found is kept. They
  // were found in the order of their index, so sorting by that index after
  // the colliders gives the stable order without the stable sort's buffer
  // from the heap.
  std::sort(scan.begin(), scan.end(), [](const Pair& x, const Pair& y) {
    if (x.serialA != y.serialA) return x.serialA < y.serialA;
    if (x.serialB != y.serialB) return x.serialB < y.serialB;
    return x.manifold < y.manifold;
  });
  scan.erase(std::unique(scan.begin(), scan.end()), scan.end());
  for (const Pair& p : scan) {
    if (std::binary_search(touching.begin(), touching.end(), p)) continue;
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(p.manifold);
    const btManifoldPoint& pt = m->getContactPoint(p.point);
    Event e;
    e.trigger = p.a->isTrigger() || p.b->isTrigger();
    e.dead = false;
    e.a = ColliderOf(m->getBody0());
    e.b = ColliderOf(m->getBody1());
    e.point = (FromBt(pt.getPositionWorldOnA()) + FromBt(pt.getPositionWorldOnB())) * 0.5f;
    e.normalOnB = FromBt(pt.m_normalWorldOnB);
    e.velocityA = VelocityBefore(e.a);
    e.velocityB = VelocityBefore(e.b);
    events.push_back(e);
  }
  touching.swap(scan);
}

// ---- [Events] ----------------------------------------------------------------

namespace {

void SendCollision(Object& to, const Collision& collision) {
  const auto& components = to.components();
  for (size_t i = 0; i < components.size(); ++i) components[i]->OnCollisionEnter(collision);
}

void SendTrigger(Object& to, Collider& other) {
  const auto& components = to.components();
  for (size_t i = 0; i < components.size(); ++i) components[i]->OnTriggerEnter(other);
}

}  // namespace

void PhysicsWorld::DeliverEvents() {
  Impl& w = *_impl;
  // A handler may take colliders out of the world, which marks their events
  // dead; no handler can add events (only a step does).
  for (size_t i = 0; i < w.events.size(); ++i) {
    if (w.events[i].dead) continue;
    const Impl::Event e = w.events[i];
    if (e.trigger) {
      SendTrigger(e.a->touchedObject(), *e.b);
      if (!w.events[i].dead) SendTrigger(e.b->touchedObject(), *e.a);
      continue;
    }
    Collision seenByA;
    seenByA.collider = e.b;
    seenByA.gameObject = &e.b->touchedObject();
    seenByA.rigidbody = e.b->attachedRigidbody();
    seenByA.point = e.point;
    seenByA.normal = e.normalOnB;
    seenByA.relativeVelocity = e.velocityB - e.velocityA;
    Collision seenByB;
    seenByB.collider = e.a;
    seenByB.gameObject = &e.a->touchedObject();
    seenByB.rigidbody = e.a->attachedRigidbody();
    seenByB.point = e.point;
    seenByB.normal = -e.normalOnB;
    seenByB.relativeVelocity = e.velocityA - e.velocityB;
    SendCollision(e.a->touchedObject(), seenByA);
    if (!w.events[i].dead) SendCollision(e.b->touchedObject(), seenByB);
  }
  w.events.clear();
}

int PhysicsWorld::pendingEvents() const {
  int n = 0;
  for (const auto& e : _impl->events) n += e.dead ? 0 : 1;
  return n;
}

}  // namespace engine
