// Rigid bodies: the explosion push, drag, frozen axes, the turning tower and
// kinematic bodies.

#include "tests/physics/PhysicsFixture.h"

namespace physics_test {
namespace {

void ExpectVec(const Vector3& got, const Vector3& want, float tol, const char* what) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
  EXPECT_NEAR(got.z, want.z, tol) << what;
}

TEST(ExplosionForce, FallsOffLinearlyVanishesBeyondTheRadiusAndLiftsByTheModifier) {
  const float s10 = std::sqrt(10.0f);
  const struct {
    const char* what;
    Vector3 body;
    float radius, upwards;
    Vector3 want;
  } cases[] = {
      // 30 · (1 − 3/5) = 12 along +x.
      {"falloff", {3, 0, 0}, 5, 0, {12, 0, 0}},
      // Same strength, the point lowered by 1: along (3, 1, 0)/√10.
      {"upward modifier", {3, 0, 0}, 5, 1, {12 * 3 / s10, 12 * 1 / s10, 0}},
      {"at the point itself", {0, 0, 0}, 5, 0, {0, 0, 0}},
      {"point lowered under the body", {0, 0, 0}, 5, 2, {0, 30, 0}},
      {"on the radius", {0, 5, 0}, 5, 0, {0, 0, 0}},
      {"beyond the radius", {0, 0, 6}, 5, 3, {0, 0, 0}},
      // Radius 0: full strength however far.
      {"no radius", {100, 0, 0}, 0, 0, {30, 0, 0}},
      // Distance counts from the unlowered point: √(1+1+0)=√2 → 1 − √2/2.
      {"diagonal", {1, 1, 0}, 2, 0, {30 * (1 - std::sqrt(2.0f) / 2) / std::sqrt(2.0f),
                                      30 * (1 - std::sqrt(2.0f) / 2) / std::sqrt(2.0f), 0}},
  };
  for (const auto& c : cases) {
    ExpectVec(ExplosionForceAt(30, c.body, {0, 0, 0}, c.radius, c.upwards), c.want, 1e-4f, c.what);
  }
}

TEST_F(PhysicsTest, ExplosionImpulsesChangeVelocityByForceOverMassEvenBeforeJoiningTheWorld) {
  // Debris explodes in its root's activation step, before the fragments'
  // bodies join the world: the push must still be there when they do.
  Object& root = scene.CreateObject("Debris");
  root.SetActive(false);
  Object& frag = scene.CreateObject("Fragment", &root.transform());
  frag.transform().SetLocalPosition({3, 0, 0});
  auto& rb = frag.AddComponent<Rigidbody>();
  rb.SetMass(2);
  rb.SetUseGravity(false);
  frag.AddComponent<BoxCollider>().SetSize({0.1f, 0.1f, 0.1f});
  EXPECT_FALSE(rb.inWorld());
  rb.AddExplosionForce(30, {0, 0, 0}, 5, 0, ForceMode::Impulse);
  ExpectVec(rb.velocity(), {6, 0, 0}, 1e-5f, "12 / 2 along x");
  root.SetActive(true);
  EXPECT_TRUE(rb.inWorld());
  Steps(10);
  EXPECT_NEAR(frag.transform().position().x, 3 + 6 * 0.2f, 1e-3f);

  // The other modes, on a body in the world.
  rb.SetVelocity({0, 0, 0});
  rb.AddForce({0, 4, 0}, ForceMode::VelocityChange);
  rb.AddForce({0, 4, 0}, ForceMode::Impulse);               // 4 / 2
  rb.AddForce({0, 100, 0}, ForceMode::Force);               // 100 · 0.02 / 2
  rb.AddForce({0, 100, 0}, ForceMode::Acceleration);        // 100 · 0.02
  ExpectVec(rb.velocity(), {0, 4 + 2 + 1 + 2, 0}, 1e-4f, "force modes");
}

TEST_F(PhysicsTest, DragSlowsByOneMinusDragTimesTheStep) {
  Object& ball = Ball(10);
  auto& rb = *ball.GetComponent<Rigidbody>();
  rb.SetConstraints(kFreezeNone);
  rb.SetUseGravity(false);
  rb.SetDrag(1);
  rb.SetVelocity({0, 0, -3});
  Steps(1);
  EXPECT_NEAR(rb.velocity().z, -3 * (1 - 0.02f), 1e-5f);
  Steps(1);
  EXPECT_NEAR(rb.velocity().z, -3 * (1 - 0.02f) * (1 - 0.02f), 1e-5f);
  EXPECT_NEAR(ball.transform().position().z, -3 * 0.02f * (0.98f + 0.98f * 0.98f), 1e-4f);
}

TEST_F(PhysicsTest, FrozenAxesHoldOnASlopeAndDropSetVelocities) {
  // A slope that would roll a free ball off sideways.
  Object& slope = scene.CreateObject("Slope");
  slope.transform().SetPosition({kBallX, -0.5f, 0});
  slope.transform().SetEulerAngles({20, 0, 30});
  slope.AddComponent<BoxCollider>().SetSize({3, 1, 3});

  Object& held = Ball(1.5f);
  auto& rb = *held.GetComponent<Rigidbody>();
  rb.SetConstraints(kFreezePositionX | kFreezePositionZ | kFreezeRotationX | kFreezeRotationZ);
  rb.SetVelocity({5, -1, 5});
  ExpectVec(rb.velocity(), {0, -1, 0}, 0, "frozen components dropped");
  rb.SetAngularVelocity({3, 2, 1});
  ExpectVec(rb.angularVelocity(), {0, 2, 0}, 0, "only the spin about y stays");
  rb.AddTorque({1, 1, 1}, ForceMode::Impulse);
  EXPECT_EQ(rb.angularVelocity().x, 0);
  EXPECT_EQ(rb.angularVelocity().z, 0);

  Object& free = Ball(1.5f);
  free.GetComponent<Rigidbody>()->SetConstraints(kFreezeNone);
  free.transform().SetPosition({kBallX, 1.5f, 0.01f});
  Steps(100);
  EXPECT_EQ(held.transform().position().x, kBallX);
  EXPECT_EQ(held.transform().position().z, 0);
  EXPECT_EQ(rb.velocity().x, 0);
  EXPECT_EQ(rb.velocity().z, 0);
  EXPECT_GT(held.GetComponent<Recorder>()->contacts.size(), 0u);
  // The same ball unconstrained has rolled away.
  EXPECT_GT(glm::length(Vector2(free.transform().position().x - kBallX,
                                free.transform().position().z)), 0.3f);
}

TEST_F(PhysicsTest, TurningTheTowerMovesStaticPiecesUnderARestingBall) {
  Object& tower = scene.CreateObject("Tower");
  Object& piece = Piece(180, 45, 0, &tower.transform());
  Object& ball = Ball(0.3f);
  Steps(40);
  ASSERT_NEAR(ball.transform().position().y, kBallRadius, 0.01f);
  // A quarter turn: the piece leaves the spot under the ball, which falls.
  tower.transform().SetLocalEulerAngles({0, 90, 0});
  Steps(20);
  EXPECT_LT(ball.transform().position().y, -0.5f);
  // Turned on, the same piece comes back under the ball and catches it.
  ball.transform().SetPosition({kBallX, 0.6f, 0});
  ball.GetComponent<Rigidbody>()->SetVelocity({0, 0, 0});
  const size_t before = ball.GetComponent<Recorder>()->contacts.size();
  tower.transform().SetLocalEulerAngles({0, 0, 0});
  Steps(40);
  EXPECT_NEAR(ball.transform().position().y, kBallRadius, 0.01f);
  EXPECT_EQ(ball.GetComponent<Recorder>()->contacts.size(), before + 1);
  EXPECT_EQ(ball.GetComponent<Recorder>()->contacts.back().gameObject, &piece);
}

TEST_F(PhysicsTest, DynamicChildrenTurnWithTheirParent) {
  Object& tower = scene.CreateObject("Tower");
  Object& frag = scene.CreateObject("Fragment", &tower.transform());
  frag.transform().SetLocalPosition({1, 2, 0});
  auto& rb = frag.AddComponent<Rigidbody>();
  rb.SetUseGravity(false);
  frag.AddComponent<BoxCollider>().SetSize({0.1f, 0.1f, 0.1f});
  rb.SetVelocity({0, 1, 0});
  Steps(1);
  ExpectVec(frag.transform().position(), {1, 2.02f, 0}, 1e-4f, "moved by its velocity");
  // A positive yaw of 90° takes +x to −z.
  tower.transform().SetLocalEulerAngles({0, 90, 0});
  Steps(1);
  ExpectVec(frag.transform().position(), {0, 2.04f, -1}, 1e-4f, "turned with the tower");
  ExpectVec(rb.position(), {0, 2.04f, -1}, 1e-4f, "the body agrees");
}

TEST_F(PhysicsTest, KinematicBodiesFollowTheirTransformAndIgnoreGravity) {
  Object& ball = Ball(1);
  auto& rb = *ball.GetComponent<Rigidbody>();
  rb.SetKinematic(true);
  Steps(10);
  EXPECT_EQ(ball.transform().position().y, 1);
  ball.transform().SetPosition({kBallX, 3, 0});
  Steps(1);
  EXPECT_NEAR(rb.position().y, 3, 1e-6f);
  rb.SetKinematic(false);
  Steps(10);
  EXPECT_LT(ball.transform().position().y, 3 - 0.05f);
}

TEST_F(PhysicsTest, ScaleStretchesStaticColliders) {
  // A block stretched up along its local y reaches a ball it would miss.
  Object& block = scene.CreateObject("Obstacle");
  block.transform().SetPosition({kBallX, 0, 0});
  block.AddComponent<BoxCollider>().SetSize({0.4f, 0.2f, 0.4f});
  Object& ball = Ball(0.5f);
  ball.GetComponent<Rigidbody>()->SetUseGravity(false);
  Steps(5);
  EXPECT_TRUE(ball.GetComponent<Recorder>()->contacts.empty());
  block.transform().SetLocalScale({1, 4, 1});  // top now at 0.4, ball bottom at 0.36
  Steps(1);
  EXPECT_EQ(ball.GetComponent<Recorder>()->contacts.size(), 1u);
}

TEST(PhysicsWorldLifetime, AWorldGoneBeforeItsSceneLeavesTheComponentsSound) {
  auto scene = std::make_unique<Scene>();
  auto world = std::make_unique<PhysicsWorld>();
  scene->SetService<PhysicsWorld>(world.get());
  Object& ball = scene->CreateObject("Ball");
  ball.AddComponent<Rigidbody>();
  ball.AddComponent<SphereCollider>();
  Object& wall = scene->CreateObject("Wall");
  wall.AddComponent<BoxCollider>();
  world->Step(0.02f);
  EXPECT_EQ(world->objectsRegistered(), 2);
  world.reset();
  scene->SetService<PhysicsWorld>(nullptr);
  EXPECT_FALSE(ball.GetComponent<Rigidbody>()->inWorld());
  EXPECT_FALSE(wall.GetComponent<BoxCollider>()->inWorld());
  ball.GetComponent<Rigidbody>()->SetVelocity({1, 0, 0});
  ball.SetActive(false);
  ball.SetActive(true);
  scene.reset();  // destroys everything without a world
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

// Debris on a layer that meets no other flies outside Bullet's world.
TEST_F(PhysicsTest, ABodyThatTouchesNothingFliesOnItsOwnAndComesBackWhenItCan) {
  constexpr int kDebris = 12;
  for (int l = 0; l < 32; ++l) world.SetLayersCollide(kDebris, l, false);
  Object& piece = Piece(180, 45, 0);
  Object& frag = Ball(1.0f);
  frag.SetLayer(kDebris);
  auto& rb = *frag.GetComponent<Rigidbody>();
  rb.SetAngularDrag(0);
  rb.SetAngularVelocity({0, 2, 0});
  const int before = world.objectsInWorld();
  Steps(1);
  EXPECT_EQ(world.objectsInWorld(), before - 1);
  EXPECT_TRUE(rb.inWorld());
  Steps(29);
  // Thirty steps of v += g·dt, then x += v·dt.
  float y = 1, v = 0;
  for (int i = 0; i < 30; ++i) {
    v -= 9.81f * 0.02f;
    y += v * 0.02f;
  }
  EXPECT_NEAR(frag.transform().position().y, y, 1e-3f);
  EXPECT_NEAR(rb.velocity().y, v, 1e-4f);
  EXPECT_NEAR(glm::angle(frag.transform().rotation()), 2 * 0.6f, 1e-3f);  // spins about y
  EXPECT_TRUE(frag.GetComponent<Recorder>()->contacts.empty());   // went through the piece
  EXPECT_TRUE(piece.GetComponent<Recorder>()->contacts.empty());
  // Allowed to touch the pieces again, it is caught by one.
  world.SetLayersCollide(kDebris, 0, true);
  frag.transform().SetPosition({kBallX, 0.5f, 0});
  rb.SetVelocity({0, 0, 0});
  Steps(40);
  EXPECT_NEAR(frag.transform().position().y, kBallRadius, 0.01f);
  EXPECT_EQ(frag.GetComponent<Recorder>()->contacts.size(), 1u);
}

}  // namespace
}  // namespace physics_test
