// Contact starts and trigger entries from real falls in a physics world.

#include "tests/physics/PhysicsFixture.h"

namespace physics_test {
namespace {

TEST_F(PhysicsTest, BallRestingOnAPieceGivesOneContactStartOnBothSides) {
  for (bool convex : {false, true}) {
    Object& piece = Piece(180, 45, 0, nullptr, convex, "Wall");
    Object& ball = Ball(0.6f);
    Steps(150);  // three seconds: lands, settles, rests
    const auto& got = ball.GetComponent<Recorder>()->contacts;
    ASSERT_EQ(got.size(), 1u) << (convex ? "convex" : "triangle mesh");
    const Collision& c = got[0];
    EXPECT_EQ(c.gameObject, &piece);
    EXPECT_EQ(c.collider, piece.GetComponent<MeshCollider>());
    EXPECT_EQ(c.rigidbody, nullptr);
    EXPECT_NEAR(c.point.x, kBallX, 0.02f);
    EXPECT_NEAR(c.point.y, 0, 0.03f);
    EXPECT_GT(c.normal.y, 0.9f);
    EXPECT_GT(c.relativeVelocity.y, 2.0f);  // the piece comes up at the falling ball
    // The piece hears of it too, with the ball as the touched object.
    const auto& other = piece.GetComponent<Recorder>()->contacts;
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(other[0].gameObject, &ball);
    EXPECT_EQ(other[0].rigidbody, ball.GetComponent<Rigidbody>());
    EXPECT_LT(other[0].normal.y, -0.9f);
    // It rests on the top face.
    EXPECT_NEAR(ball.transform().position().y, kBallRadius, 0.01f);
    scene.Destroy(piece);
    scene.Destroy(ball);
    scene.FlushDestroyed();
  }
}

TEST_F(PhysicsTest, FallingThroughTenOpenTiersEntersTenScoreVolumesAtEverySpeedLimit) {
  for (float speed : {5.0f, 8.0f, 12.0f, 15.0f}) {
    std::vector<Object*> made;
    for (int k = 0; k < 10; ++k) {
      const float y = -0.7f * static_cast<float>(k);
      made.push_back(&Piece(0, 315, y, nullptr, false, "Wall"));  // opening at 180°
      made.push_back(&ScoreVolume(y));
    }
    Object& ball = Ball(0.5f);
    auto& rb = *ball.GetComponent<Rigidbody>();
    rb.SetUseGravity(false);
    rb.SetVelocity({0, -speed, 0});
    Steps(static_cast<int>(8.0f / speed / 0.02f) + 10);
    const auto& rec = *ball.GetComponent<Recorder>();
    EXPECT_EQ(rec.triggerTags, std::vector<std::string>(10, "Score")) << "at " << speed;
    EXPECT_TRUE(rec.contacts.empty()) << "at " << speed;
    EXPECT_LT(ball.transform().position().y, -6.5f);
    for (Object* o : made) scene.Destroy(*o);
    scene.Destroy(ball);
    scene.FlushDestroyed();
  }
}

TEST_F(PhysicsTest, ThinPiecesAreNeverTunnelledAtTopSpeed) {
  struct Case {
    const char* what;
    bool convex;
    bool box;
    float speed;
  };
  for (const Case& c : {Case{"triangle mesh", false, false, 15}, Case{"convex", true, false, 15},
                        Case{"box", false, true, 15}, Case{"triangle mesh, fast", false, false, 30}}) {
    Object* piece;
    if (c.box) {
      piece = &scene.CreateObject("Block");
      piece->transform().SetPosition({kBallX, -kPieceThickness / 2, 0});
      piece->AddComponent<BoxCollider>().SetSize({0.5f, kPieceThickness, 0.5f});
    } else {
      piece = &Piece(180, 45, 0, nullptr, c.convex);
    }
    Object& ball = Ball(2.0f);
    auto& rb = *ball.GetComponent<Rigidbody>();
    rb.SetUseGravity(false);
    // Held at the speed limit every step, as the ball's cap would keep it.
    for (int i = 0; i < 40; ++i) {
      rb.SetVelocity({0, -c.speed, 0});
      Steps(1);
    }
    EXPECT_EQ(ball.GetComponent<Recorder>()->contacts.size(), 1u) << c.what;
    EXPECT_GT(ball.transform().position().y, kBallRadius - 0.06f) << c.what;
    scene.Destroy(*piece);
    scene.Destroy(ball);
    scene.FlushDestroyed();
  }
}

// The three ways a piece leaves the world: each stops its contacts at once,
// even one already found in the step and waiting to be handed out.
TEST_F(PhysicsTest, DisabledDeactivatedOrDestroyedPiecesStopContactsAtOnce) {
  const char* ways[] = {"disabled collider", "deactivated object", "destroyed object"};
  for (int way = 0; way < 3; ++way) {
    Object& piece = Piece(180, 45, 0);
    Object& ball = Ball(0.5f);
    auto& rec = *ball.GetComponent<Recorder>();
    int guard = 0;
    while (world.pendingEvents() == 0 && guard++ < 100) {
      world.Step(0.02f);
      if (world.pendingEvents() == 0) world.DeliverEvents();
    }
    ASSERT_EQ(world.pendingEvents(), 1) << ways[way];
    if (way == 0) piece.GetComponent<MeshCollider>()->SetEnabled(false);
    if (way == 1) piece.SetActive(false);
    if (way == 2) scene.Destroy(piece);
    EXPECT_EQ(world.pendingEvents(), 0) << ways[way];
    world.DeliverEvents();
    EXPECT_TRUE(rec.contacts.empty()) << ways[way];
    EXPECT_TRUE(piece.GetComponent<Recorder>()->contacts.empty()) << ways[way];
    // Nothing holds the ball up any more.
    Steps(30);
    EXPECT_LT(ball.transform().position().y, -0.5f) << ways[way];
    EXPECT_TRUE(rec.contacts.empty()) << ways[way];
    if (way < 2) scene.Destroy(piece);
    scene.Destroy(ball);
    scene.FlushDestroyed();
  }
}

TEST_F(PhysicsTest, AReactivatedPieceGivesAFreshContactStart) {
  Object& piece = Piece(180, 45, 0);
  Object& ball = Ball(0.5f);
  Steps(60);
  auto& rec = *ball.GetComponent<Recorder>();
  ASSERT_EQ(rec.contacts.size(), 1u);
  piece.SetActive(false);
  ball.transform().SetPosition({kBallX, 0.5f, 0});
  ball.GetComponent<Rigidbody>()->SetVelocity({0, 0, 0});
  piece.SetActive(true);
  Steps(60);
  EXPECT_EQ(rec.contacts.size(), 2u);
  EXPECT_NEAR(ball.transform().position().y, kBallRadius, 0.01f);
}

TEST_F(PhysicsTest, ABallInsideATriggerVolumeEntersItOnceAndATriggerIsNoFloor) {
  Object& volume = ScoreVolume(0);
  volume.AddComponent<Recorder>();
  Object& ball = Ball(0.3f);
  auto& rb = *ball.GetComponent<Rigidbody>();
  rb.SetUseGravity(false);
  rb.SetVelocity({0, -0.5f, 0});  // slow: many steps inside the volume
  Steps(100);
  EXPECT_EQ(ball.GetComponent<Recorder>()->triggers.size(), 1u);
  EXPECT_EQ(ball.GetComponent<Recorder>()->triggers[0], volume.GetComponent<BoxCollider>());
  ASSERT_EQ(volume.GetComponent<Recorder>()->triggers.size(), 1u);
  EXPECT_EQ(volume.GetComponent<Recorder>()->triggers[0], ball.GetComponent<SphereCollider>());
  EXPECT_LT(ball.transform().position().y, -0.5f);
  EXPECT_TRUE(ball.GetComponent<Recorder>()->contacts.empty());
}

TEST_F(PhysicsTest, ADisabledBallColliderEntersNoVolumeAndTouchesNothing) {
  Piece(0, 315, -1.0f);
  ScoreVolume(-1.0f);
  Object& floor = Piece(180, 45, -2.0f);
  Object& ball = Ball(0.0f);
  auto& rb = *ball.GetComponent<Rigidbody>();
  rb.SetUseGravity(false);
  rb.SetVelocity({0, -10, 0});
  ball.GetComponent<SphereCollider>()->SetEnabled(false);
  Steps(30);  // 0.6 s: through the volume and the floor's height
  EXPECT_TRUE(ball.GetComponent<Recorder>()->triggers.empty());
  EXPECT_TRUE(ball.GetComponent<Recorder>()->contacts.empty());
  EXPECT_TRUE(floor.GetComponent<Recorder>()->contacts.empty());
  EXPECT_LT(ball.transform().position().y, -3.0f);
}

TEST_F(PhysicsTest, LayersThatDoNotCollideNeverTouch) {
  world.SetLayersCollide(8, 0, false);
  EXPECT_FALSE(world.LayersCollide(0, 8));
  Object& piece = Piece(180, 45, 0);
  Object& debris = Ball(0.5f);
  debris.SetLayer(8);
  Steps(40);
  EXPECT_TRUE(debris.GetComponent<Recorder>()->contacts.empty());
  EXPECT_TRUE(piece.GetComponent<Recorder>()->contacts.empty());
  EXPECT_LT(debris.transform().position().y, -0.5f);
}

TEST_F(PhysicsTest, ContactsOfOneStepComeInTheOrderTheCollidersWereMade) {
  // The ball lands on the seam of two pieces and touches both in one step.
  // The report must not depend on where the colliders lie in memory: make
  // the second piece in the place a freed collider leaves, so that it most
  // likely lies below the first, and check the first made is reported first.
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    Object& spare = Piece(90, 10, -5);
    Object& first = Piece(180 - 22.5f, 45, 0, nullptr, false, "Wall");
    scene.Destroy(spare);
    scene.FlushDestroyed();
    Object& second = Piece(180 + 22.5f, 45, 0, nullptr, false, attempt == 0 ? "Wall" : "Obstacle");
    Object& ball = Ball(0.4f);
    ball.transform().SetPosition({kBallX, 0.4f, 0});
    Steps(40);
    const auto& got = ball.GetComponent<Recorder>()->contacts;
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].gameObject, &first);
    EXPECT_EQ(got[1].gameObject, &second);
    for (Object* o : {&first, &second, &ball}) scene.Destroy(*o);
    scene.FlushDestroyed();
  }
}

// Templates may put off working out their shapes (the browser's first frame
// does not wait for the tiers it does not show): a copy that joins the world
// meanwhile collides all the same, and the queue works them out when asked.
TEST_F(PhysicsTest, ACopyOfATemplateThatPutOffItsShapeStillCollides) {
  for (bool convex : {false, true}) {
    MeshCollider::DeferTemplateShapes(true);
    Object& original = scene.CreateTemplate("Piece");
    original.transform().SetLocalEulerAngles({90, 0, 0});
    auto& shape = original.AddComponent<MeshCollider>();
    shape.SetConvex(convex);
    shape.SetMesh(SectorMesh(180 - 22.5f, 45));
    MeshCollider::DeferTemplateShapes(false);
    EXPECT_EQ(MeshCollider::PrepareDeferredShapes(0), 1u) << "the template's shape waits, once";

    Object& copy = scene.Instantiate(original);
    copy.transform().SetPosition({0, convex ? -2.0f : 0.0f, 0});
    Object& ball = Ball(convex ? -1.4f : 0.6f);
    Steps(150);
    EXPECT_EQ(ball.GetComponent<Recorder>()->contacts.size(), 1u) << (convex ? "convex" : "triangle mesh");
    EXPECT_NEAR(ball.transform().position().y, copy.transform().position().y + kBallRadius, 0.01f)
        << "the ball fell through the copy";
    EXPECT_EQ(MeshCollider::PrepareDeferredShapes(8), 0u);
  }
}

}  // namespace
}  // namespace physics_test
