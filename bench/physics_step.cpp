// One physics step with a tower of static pieces under a turning root and one
// ball: the cost must not grow with the tower's height, because only the
// pieces near the ball take part in Bullet's step.

#include <benchmark/benchmark.h>

#include <deque>
#include <memory>

#include "engine/core/MeshData.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace {

using namespace engine;

constexpr float kTierSpacing = 0.7f;
constexpr float kBallX = -0.47f;

struct Tower {
  PhysicsWorld world;
  Scene scene;
  Object* root = nullptr;
  Object* ball = nullptr;
  Rigidbody* body = nullptr;

  // `open`: every tier has its opening under the ball; otherwise the top tier
  // is whole, so the ball rests on it.
  Tower(int tiers, bool open, bool convex) {
    scene.SetService<PhysicsWorld>(&world);
    root = &scene.CreateObject("Tower");
    std::shared_ptr<const MeshData> piece;
    {
      SectorShape s;
      s.sweepAngle = 45;
      piece = std::make_shared<const MeshData>(mesh::AnnularSector(s));
    }
    for (int k = 0; k < tiers; ++k) {
      Object& tier = scene.CreateObject("Tier", &root->transform());
      tier.transform().SetLocalPosition({0, -kTierSpacing * static_cast<float>(k), 0});
      for (int p = 0; p < 8; ++p) {
        // The piece centred on 180° lies under the ball.
        if (p == 4 && (open || k > 0)) continue;
        Object& o = scene.CreateObject("Piece", &tier.transform());
        o.SetTag("Wall");
        o.SetLayer(1);
        o.transform().SetLocalEulerAngles({90, static_cast<float>(-p) * 45 + 22.5f, 0});
        auto& mc = o.AddComponent<MeshCollider>();
        mc.SetConvex(convex);
        mc.SetMesh(piece);
      }
      Object& score = scene.CreateObject("Score", &tier.transform());
      score.SetTag("Score");
      score.transform().SetLocalPosition({0, -0.2f, 0});
      auto& box = score.AddComponent<BoxCollider>();
      box.SetSize({1.8f, 0.04f, 1.8f});
      box.SetTrigger(true);
    }
    ball = &scene.CreateObject("Ball");
    ball->transform().SetPosition({kBallX, 0.5f, 0});
    body = &ball->AddComponent<Rigidbody>();
    body->SetConstraints(kFreezePositionX | kFreezePositionZ | kFreezeRotationX |
                         kFreezeRotationZ);
    ball->AddComponent<SphereCollider>().SetRadius(0.14f);
  }

  void Step() {
    root->transform().Rotate(math::kUp, 1.0f);
    world.Step(0.02f);
    world.DeliverEvents();
  }
};

// The ball falls at the top speed limit through the top 40 tiers, then starts
// over. Arguments: tiers, and 1 for convex-hull pieces (0: triangle meshes).
void BM_FallingBall(benchmark::State& state) {
  Tower t(static_cast<int>(state.range(0)), true, state.range(1) != 0);
  t.body->SetUseGravity(false);
  for (auto _ : state) {
    if (t.ball->transform().position().y < -kTierSpacing * 40) {
      t.ball->transform().SetPosition({kBallX, 0.5f, 0});
    }
    t.body->SetVelocity({0, -15, 0});
    t.Step();
  }
  state.counters["inBullet"] = t.world.objectsInWorld();
  state.counters["registered"] = t.world.objectsRegistered();
}
BENCHMARK(BM_FallingBall)->ArgsProduct({{50, 2000}, {0, 1}})->Unit(benchmark::kMicrosecond);

// The ball rests on the top tier while the tower turns under it.
void BM_RestingBall(benchmark::State& state) {
  Tower t(static_cast<int>(state.range(0)), false, state.range(1) != 0);
  for (int i = 0; i < 50; ++i) t.world.Step(0.02f);
  for (auto _ : state) t.Step();
  state.counters["inBullet"] = t.world.objectsInWorld();
}
BENCHMARK(BM_RestingBall)->ArgsProduct({{50, 2000}, {0, 1}})->Unit(benchmark::kMicrosecond);

// The ball falls at the top speed limit and smashes a piece every 10 steps:
// six fragments thrown by the explosion push (30, radius 5, from 0.411 under
// the piece, mass 0.2 each as the debris templates have it), each living one
// second, turning with the tower. Arguments: tiers, and whether the fragments
// are continuous bodies (1) or discrete ones (0, as debris should be), and
// whether they bounce off the pieces and each other (1) or touch nothing (0).
void BM_Smashing(benchmark::State& state) {
  Tower t(static_cast<int>(state.range(0)), true, false);
  t.world.SetLayersCollide(8, 0, false);  // fragments never touch the ball
  if (state.range(2) == 0) {  // nor anything else: they fly outside Bullet
    for (int l = 0; l < 32; ++l) t.world.SetLayersCollide(8, l, false);
  }
  t.body->SetUseGravity(false);
  std::shared_ptr<const MeshData> chip;
  {
    SectorShape s;
    s.sweepAngle = 7.5f;
    s.segments = 1;
    chip = std::make_shared<const MeshData>(mesh::AnnularSector(s));
  }
  std::deque<std::pair<int, Object*>> alive;
  int step = 0;
  for (auto _ : state) {
    if (t.ball->transform().position().y < -kTierSpacing * 40) {
      t.ball->transform().SetPosition({kBallX, 0.5f, 0});
    }
    t.body->SetVelocity({0, -15, 0});
    if (step % 10 == 0) {
      const Vector3 at = t.ball->transform().position() - Vector3{0, 0.2f, 0};
      for (int k = 0; k < 6; ++k) {
        Object& f = t.scene.CreateObject("Fragment", &t.root->transform());
        f.SetLayer(8);
        f.transform().SetPosition(at + Vector3{0.05f * static_cast<float>(k - 3), 0, 0.1f * static_cast<float>(k % 2)});
        f.transform().SetRotation(math::Euler(90, 30.0f * static_cast<float>(k), 0));
        auto& mc = f.AddComponent<MeshCollider>();
        mc.SetConvex(true);
        mc.SetMesh(chip);
        auto& rb = f.AddComponent<Rigidbody>();
        rb.SetMass(0.2f);
        rb.SetContinuous(state.range(1) != 0);
        rb.AddExplosionForce(30, at - Vector3{0, 0.411f, 0}, 5, 0, ForceMode::Impulse);
        alive.emplace_back(step + 50, &f);
      }
    }
    while (!alive.empty() && alive.front().first <= step) {
      t.scene.Destroy(*alive.front().second);
      alive.pop_front();
    }
    t.Step();
    t.scene.FlushDestroyed();
    ++step;
  }
  state.counters["inBullet"] = t.world.objectsInWorld();
  state.counters["substeps"] = t.world.lastSubsteps();
}
BENCHMARK(BM_Smashing)->ArgsProduct({{50, 2000}, {0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace
