// Sphere overlap and ray casts, restricted by layer mask, and the far tower.

#include "tests/physics/PhysicsFixture.h"

#include <algorithm>

namespace physics_test {
namespace {

constexpr int kWallLayer = 9;
constexpr int kDebrisLayer = 10;

TEST_F(PhysicsTest, OverlapSphereKeepsToTheMaskAndLeavesTriggersOutUnlessAsked) {
  Object& wall = Piece(180, 45, 0);
  wall.SetLayer(kWallLayer);
  Object& far = Piece(0, 45, 0);  // on the other side of the axis, 0.9+ away
  far.SetLayer(kWallLayer);
  Object& debris = Piece(180, 45, 0.3f);
  debris.SetLayer(kDebrisLayer);
  Object& volume = ScoreVolume(0.2f);  // at 0.0, within reach
  volume.SetLayer(kWallLayer);

  std::vector<Collider*> found;
  const Vector3 centre{kBallX, 0.05f, 0};
  EXPECT_EQ(world.OverlapSphere(centre, 0.3f, 1u << kWallLayer, found), 1);
  EXPECT_EQ(found[0], wall.GetComponent<MeshCollider>());

  world.OverlapSphere(centre, 0.3f, 1u << kWallLayer, found, true);
  EXPECT_EQ(found.size(), 2u);
  EXPECT_NE(std::find(found.begin(), found.end(), volume.GetComponent<BoxCollider>()), found.end());

  world.OverlapSphere(centre, 0.3f, PhysicsWorld::kAllLayers, found);
  EXPECT_EQ(found.size(), 2u);  // wall and debris

  world.OverlapSphere(centre, 2.0f, 1u << kWallLayer, found);
  EXPECT_EQ(found.size(), 2u);  // both walls
  EXPECT_NE(std::find(found.begin(), found.end(), far.GetComponent<MeshCollider>()), found.end());

  EXPECT_EQ(world.OverlapSphere(centre, 0.3f, 0, found), 0);
  EXPECT_TRUE(found.empty());
}

TEST_F(PhysicsTest, RaycastHitsTheNearestColliderOnTheMask) {
  Object& low = Piece(180, 45, -0.5f);
  low.SetLayer(kWallLayer);
  Object& high = Piece(180, 45, 0);
  high.SetLayer(kDebrisLayer);
  RaycastHit hit;
  const Vector3 from{kBallX, 0.5f, 0};
  ASSERT_TRUE(world.Raycast(from, {0, -1, 0}, 2, PhysicsWorld::kAllLayers, hit));
  EXPECT_EQ(hit.gameObject, &high);
  EXPECT_NEAR(hit.distance, 0.5f, 1e-3f);
  EXPECT_NEAR(hit.point.y, 0, 1e-3f);
  EXPECT_GT(hit.normal.y, 0.99f);

  ASSERT_TRUE(world.Raycast(from, {0, -3, 0}, 2, 1u << kWallLayer, hit));  // length ignored
  EXPECT_EQ(hit.gameObject, &low);
  EXPECT_NEAR(hit.distance, 1.0f, 1e-3f);

  EXPECT_FALSE(world.Raycast(from, {0, -1, 0}, 0.9f, 1u << kWallLayer, hit));  // too short
  EXPECT_FALSE(world.Raycast({kBallX + 3, 0.5f, 0}, {0, -1, 0}, 2, PhysicsWorld::kAllLayers, hit));
  EXPECT_FALSE(world.Raycast(from, {0, 0, 0}, 2, PhysicsWorld::kAllLayers, hit));

  Object& volume = ScoreVolume(0.45f);  // at 0.25
  volume.SetLayer(kWallLayer);
  ASSERT_TRUE(world.Raycast(from, {0, -1, 0}, 2, 1u << kWallLayer, hit));
  EXPECT_EQ(hit.gameObject, &low);
  ASSERT_TRUE(world.Raycast(from, {0, -1, 0}, 2, 1u << kWallLayer, hit, true));
  EXPECT_EQ(hit.gameObject, &volume);
}

TEST_F(PhysicsTest, OnlyTheTowerNearTheBallIsInBulletsWorldYetFarTiersStillCatchIt) {
  Object& tower = scene.CreateObject("Tower");
  for (int k = 0; k < 300; ++k) {
    const float y = -0.7f * static_cast<float>(k);
    for (int p = 0; p < 8; ++p) {
      if (k < 299 && p == 4) continue;  // an opening under the ball, except at the bottom
      Piece(static_cast<float>(p) * 45, 45, y, &tower.transform());
    }
  }
  EXPECT_GT(world.objectsRegistered(), 2000);
  Object& ball = Ball(1.0f);
  int most = 0;
  for (int i = 0; i < 700; ++i) {
    tower.transform().Rotate(math::kUp, 0.0f);  // touched every frame, as the drag does
    Steps(1);
    most = std::max(most, world.objectsInWorld());
  }
  EXPECT_LT(most, 100);
  // It fell the whole tower and landed on the bottom tier.
  const auto& contacts = ball.GetComponent<Recorder>()->contacts;
  ASSERT_FALSE(contacts.empty());
  EXPECT_NEAR(contacts[0].point.y, -0.7f * 299, 0.05f);
  // A query far from any body still finds the tower there.
  RaycastHit hit;
  EXPECT_TRUE(world.Raycast({kBallX + 0.9f, 0.5f, 0}, {0, -1, 0}, 1, PhysicsWorld::kAllLayers, hit));
  EXPECT_NEAR(hit.point.y, 0, 1e-3f);
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

// The game makes a tier under the tower, then moves it to its place in the
// same frame (the revive tier goes one unit under a ball deep in the tower).
TEST_F(PhysicsTest, APieceMadeAtTheTopAndMovedDownBeforeTheStepCatchesTheBall) {
  Object& tower = scene.CreateObject("Tower");
  // Plenty of other pieces, so a slow look round the far tower would not
  // find the moved one in time.
  for (int i = 0; i < 3000; ++i) {
    Object& o = scene.CreateObject("Far", &tower.transform());
    o.transform().SetLocalPosition({0, 100 + 0.01f * static_cast<float>(i), 0});
    o.AddComponent<BoxCollider>();
  }
  Object& ball = Ball(-49.5f);
  Steps(1);
  Object& tier = scene.CreateObject("Tier", &tower.transform());
  Object& piece = Piece(180, 45, 0, &tier.transform());
  tier.transform().SetPosition({0, -50, 0});
  Steps(40);
  EXPECT_NEAR(ball.transform().position().y, -50 + kBallRadius, 0.01f);
  ASSERT_EQ(ball.GetComponent<Recorder>()->contacts.size(), 1u);
  EXPECT_EQ(ball.GetComponent<Recorder>()->contacts[0].gameObject, &piece);
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

// A bot may turn the tower, look down, and turn it back, all in one frame.
TEST_F(PhysicsTest, QueriesSeeTheTowerAsItIsNowEvenBetweenSteps) {
  Object& tower = scene.CreateObject("Tower");
  Object& piece = Piece(180, 45, 0, &tower.transform());
  Ball(1.0f);
  Steps(1);
  RaycastHit hit;
  const Vector3 from{kBallX, 0.5f, 0};
  ASSERT_TRUE(world.Raycast(from, {0, -1, 0}, 1, PhysicsWorld::kAllLayers, hit));
  EXPECT_EQ(hit.gameObject, &piece);
  for (int turn = 0; turn < 3; ++turn) {
    tower.transform().SetLocalEulerAngles({0, 90, 0});
    EXPECT_FALSE(world.Raycast(from, {0, -1, 0}, 1, PhysicsWorld::kAllLayers, hit)) << turn;
    std::vector<Collider*> found;
    EXPECT_EQ(world.OverlapSphere({kBallX, 0, 0}, 0.1f, PhysicsWorld::kAllLayers, found), 0);
    tower.transform().SetLocalEulerAngles({0, 0, 0});
    EXPECT_TRUE(world.Raycast(from, {0, -1, 0}, 1, PhysicsWorld::kAllLayers, hit)) << turn;
    EXPECT_EQ(world.OverlapSphere({kBallX, 0, 0}, 0.1f, PhysicsWorld::kAllLayers, found), 1);
  }
}

}  // namespace
}  // namespace physics_test
