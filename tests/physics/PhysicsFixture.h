#pragma once
// A small scene with a physics world, and builders for balls, tier pieces
// and trigger volumes laid out as in the game (ball at x −0.47 on the tower's
// −x side; pieces laid flat by Euler(90, yaw, 0), their top at their origin).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/MeshData.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace physics_test {

using namespace engine;

/// Records the contact starts and trigger entries its object receives.
class Recorder final : public ComponentT<Recorder> {
 public:
  static constexpr const char* kTypeName = "Recorder";
  std::vector<Collision> contacts;
  std::vector<Collider*> triggers;
  std::vector<std::string> triggerTags;
  void OnCollisionEnter(const Collision& c) override { contacts.push_back(c); }
  void OnTriggerEnter(Collider& c) override {
    triggers.push_back(&c);
    triggerTags.push_back(c.gameObject().tag());
  }
};

constexpr float kBallX = -0.47f;
constexpr float kBallRadius = 0.14f;
constexpr float kPieceThickness = 0.1f;

class PhysicsTest : public ::testing::Test {
 protected:
  // The world outlives the scene, as in the game.
  PhysicsWorld world;
  Scene scene;

  PhysicsTest() { scene.SetService<PhysicsWorld>(&world); }

  void Steps(int n) {
    for (int i = 0; i < n; ++i) {
      world.Step(0.02f);
      world.DeliverEvents();
      scene.FlushDestroyed();
    }
  }

  Object& Ball(float y, float radius = kBallRadius) {
    Object& o = scene.CreateObject("Ball");
    o.transform().SetPosition({kBallX, y, 0});
    // Held on its vertical line, as the game holds the ball in play.
    o.AddComponent<Rigidbody>().SetConstraints(kFreezePositionX | kFreezePositionZ |
                                               kFreezeRotationX | kFreezeRotationZ);
    o.AddComponent<SphereCollider>().SetRadius(radius);
    o.AddComponent<Recorder>();
    return o;
  }

  static std::shared_ptr<const MeshData> SectorMesh(float startAngle, float sweep) {
    SectorShape s;
    s.startAngle = startAngle;
    s.sweepAngle = sweep;
    s.thickness = kPieceThickness;
    return std::make_shared<const MeshData>(mesh::AnnularSector(s));
  }

  /// A piece covering the world angles centre ± sweep/2 (180° is under the
  /// ball), its top at height y.
  Object& Piece(float centreAngle, float sweep, float y, Transform* parent = nullptr,
                bool convex = false, const char* tag = "Untagged") {
    Object& o = scene.CreateObject("Piece", parent);
    o.SetTag(tag);
    o.transform().SetLocalPosition({0, y, 0});
    o.transform().SetLocalEulerAngles({90, 0, 0});
    auto& mc = o.AddComponent<MeshCollider>();
    mc.SetConvex(convex);
    mc.SetMesh(SectorMesh(centreAngle - sweep / 2, sweep));
    o.AddComponent<Recorder>();
    return o;
  }

  /// A thin "Score" volume under a tier whose top is at y.
  Object& ScoreVolume(float y, Transform* parent = nullptr) {
    Object& o = scene.CreateObject("Score", parent);
    o.SetTag("Score");
    o.transform().SetLocalPosition({0, y - 0.2f, 0});
    auto& box = o.AddComponent<BoxCollider>();
    box.SetSize({1.8f, 0.04f, 1.8f});
    box.SetTrigger(true);
    return o;
  }
};

}  // namespace physics_test
