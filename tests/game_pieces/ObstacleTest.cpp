// The obstacle blocks: their stretch, their spins and swings, and their
// random starts.

#include <set>

#include "engine/core/Math.h"
#include "gyrel/view/gyrel/component/BoomerangRotatingComponent.h"
#include "gyrel/view/gyrel/component/DirectionalBoomerang.h"
#include "gyrel/view/gyrel/component/DirectionalRotating.h"
#include "gyrel/view/gyrel/component/Obstacle.h"
#include "gyrel/view/gyrel/component/RotatingComponent.h"
#include "PieceScene.h"

namespace gyrel::testing {
namespace {

using engine::Quaternion;
using engine::Vector3;
namespace math = engine::math;

// The tests hang flat blocks on a tilted tier, attach one of the obstacle components, run frames
// and compare the block's scale, rotation, direction and swept angle with values worked out by
// hand. Block() supplies the pose that the expected angles start from, a yaw of 20°, and Add()
// sets authored fields before the component wakes, which matters because scale and random start
// are settled at that moment. The spinning blocks turn without end, while the boomerang ones add
// up a swept angle and reverse when it reaches angleToScan.
class ObstacleTest : public PieceScene {
 protected:
  void SetUp() override {
    PieceScene::SetUp();
    // A tier that is itself turned and tilted, so "about the parent's up
    // axis" and "world rotation" are told apart from their local forms.
    tier = &scene.CreateObject("Tier");
    // The tilt of 10° matters as much as the yaw: on a tier that was only turned, the parent's up
    // axis and the world's would be the same.
    tier->transform().SetRotation(math::Euler(10, 40, 0));
  }

  // A block on the tier laid flat at yaw 20, with authored scale (2, 3, 4).
  engine::Object& Block() {
    engine::Object& b = scene.CreateObject("Block", &tier->transform());
    b.transform().SetLocalRotation(math::Euler(90, 20, 0));
    b.transform().SetLocalScale({2, 3, 4});
    return b;
  }

  // Adds a component whose authored fields `author` sets before it wakes.
  template <class T, class F>
  T& Add(engine::Object& on, F author) {
    auto c = std::make_unique<T>();
    author(*c);
    // Ownership passes to the object; the returned reference is what the tests keep using.
    return static_cast<T&>(on.AttachComponent(std::move(c)));
  }

  engine::Object* tier = nullptr;
};

TEST_F(ObstacleTest, APlainObstacleStretchesItsThicknessUnlessStartSizeIsZero) {
  struct Case { float startSize; Vector3 scale; };
  // A nonzero startSize replaces all three authored factors, so (2, 3, 4) becomes (1, 1, 1.1).
  // Zero leaves them untouched.
  for (const Case& c : {Case{1.1f, {1, 1, 1.1f}}, Case{1.5f, {1, 1, 1.5f}}, Case{0, {2, 3, 4}}}) {
    engine::Object& b = Block();
    Add<Obstacle>(b, [&](Obstacle& o) { o.startSize = c.startSize; });
    EXPECT_TRUE(Near(b.transform().localScale(), c.scale, 0)) << c.startSize;
  }
  EXPECT_FLOAT_EQ(Obstacle{}.startSize, 1.1f);
}

TEST_F(ObstacleTest, MotionBlocksAreNarrowedAndAStartSizeOfZeroFlattensThem) {
  for (float startSize : {1.1f, 0.0f}) {
    // For these four types zero is no exception: the thickness becomes 0, where a plain Obstacle
    // would keep its authored scale.
    const Vector3 expected{0.995f, 1, startSize};
    engine::Object& a = Block();
    Add<RotatingComponent>(a, [&](auto& o) { o.startSize = startSize; });
    engine::Object& b = Block();
    Add<DirectionalRotating>(b, [&](auto& o) { o.startSize = startSize; });
    engine::Object& c = Block();
    Add<BoomerangRotatingComponent>(c, [&](auto& o) { o.startSize = startSize; });
    engine::Object& d = Block();
    Add<DirectionalBoomerang>(d, [&](auto& o) { o.startSize = startSize; });
    for (engine::Object* o : {&a, &b, &c, &d}) {
      EXPECT_TRUE(Near(o->transform().localScale(), expected, 0)) << startSize;
    }
  }
}

TEST_F(ObstacleTest, ASpinTurnsAboutTheParentsUpAxisInScaledTime) {
  engine::Object& b = Block();
  auto& spin = Add<DirectionalRotating>(b, [](auto& o) { o._speed = 30; });
  const Quaternion start = b.transform().localRotation();
  // Half speed: 0.2 s real is 0.1 s of game time, 3° at 30°/s.
  scene.time().SetTimeScale(0.5f);
  Frame(0.2f);
  EXPECT_TRUE(SameRotation(b.transform().localRotation(), math::Euler(90, 23, 0)));
  // The same pose written as a turn applied on the left, which makes it a turn about the parent's
  // up axis. Applied on the right it would be about the block's own axis, which lies flat.
  EXPECT_TRUE(SameRotation(b.transform().localRotation(), math::AngleAxis(3, math::kUp) * start));
  // The direction is read again on each frame, so a change in mid-run takes effect at once: 23°
  // less two steps of 3° gives 17°.
  spin._direction = -1;
  Frame(0.2f);
  Frame(0.2f);
  EXPECT_TRUE(SameRotation(b.transform().localRotation(), math::Euler(90, 17, 0)));
  // Reading the yaw back at the 90° pitch gives the turned angle.
  EXPECT_NEAR(b.transform().localEulerAngles().y, 17, 1e-3f);
  EXPECT_NEAR(b.transform().localEulerAngles().x, 90, 1e-3f);
}

TEST_F(ObstacleTest, ALongSpinStaysOnItsPlane) {
  engine::Object& b = Block();
  Add<DirectionalRotating>(b, [](auto& o) { o._speed = 97; });
  // 3000 turns one after another would let rounding errors pile up, as a tilt off the plane or as
  // a quaternion that is no longer of unit length.
  Frames(3000);
  const Vector3 e = b.transform().localEulerAngles();
  EXPECT_NEAR(e.x, 90, 1e-2f);
  EXPECT_NEAR(glm::length(b.transform().localRotation()), 1, 1e-5f);
  // 97°/s for 50 s is 4850°, 170° past 13 whole turns, from a yaw of 20.
  EXPECT_NEAR(e.y, 190, 0.5f);
}

TEST_F(ObstacleTest, RandomStartsLieFlatAtAYawInTheClosedRangeAndPickEitherDirection) {
  std::set<int> directions;
  // Both start at the wrong end of the range, so the first reading replaces them.
  float lowest = 360, highest = 0;
  for (int i = 0; i < 200; ++i) {
    engine::Object& b = Block();
    int direction = 0;
    // Alternating gives each of the two random types 100 draws.
    if (i % 2 == 0) {
      direction = Add<RotatingComponent>(b, [](auto&) {})._direction;
    } else {
      direction = Add<BoomerangRotatingComponent>(b, [](auto&) {})._direction;
    }
    directions.insert(direction);
    // The world rotation (not the local one) is the flat pose at the drawn yaw.
    const Vector3 e = b.transform().eulerAngles();
    EXPECT_NEAR(e.x, 90, 1e-3f);
    EXPECT_GE(e.y, 0.0f);
    EXPECT_LE(e.y, 360.0f);
    lowest = std::min(lowest, e.y);
    highest = std::max(highest, e.y);
  }
  EXPECT_EQ(directions, (std::set<int>{-1, 1}));
  // If the draws are even, 200 of them all miss the lowest 30° with a chance of (11/12)^200, about
  // 3 in 100 million, so a failure here points to the range and not to luck.
  EXPECT_LT(lowest, 30.0f);
  EXPECT_GT(highest, 330.0f);
}

TEST_F(ObstacleTest, ARandomBlockDrawsANewStartAtEveryActivation) {
  engine::Object& b = Block();
  auto& spin = Add<RotatingComponent>(b, [](auto&) {});
  std::set<int> directions{spin._direction};
  std::set<float> yaws{b.transform().eulerAngles().y};
  for (int i = 0; i < 20; ++i) {
    // Each round of off and on must draw again; with the draw at attaching that makes 21 in all.
    b.SetActive(false);
    b.SetActive(true);
    directions.insert(spin._direction);
    yaws.insert(b.transform().eulerAngles().y);
  }
  // With even odds, 21 draws all fall on one side about once in a million runs.
  EXPECT_EQ(directions.size(), 2u);
  EXPECT_GT(yaws.size(), 15u);
}

TEST_F(ObstacleTest, DirectionalBlocksKeepTheirAuthoredPoseAndDirection) {
  engine::Object& a = Block();
  // No frame runs in this test, so the poses compared below are what attaching left behind.
  auto& spin = Add<DirectionalRotating>(a, [](auto& o) { o._direction = -1; });
  engine::Object& b = Block();
  auto& swing = Add<DirectionalBoomerang>(b, [](auto& o) { o._direction = -1; });
  EXPECT_EQ(spin._direction, -1);
  EXPECT_EQ(swing._direction, -1);
  EXPECT_TRUE(SameRotation(a.transform().localRotation(), math::Euler(90, 20, 0)));
  EXPECT_TRUE(SameRotation(b.transform().localRotation(), math::Euler(90, 20, 0)));
}

TEST_F(ObstacleTest, TheReversalMapsOneToMinusOneAndEverythingElseToOne) {
  struct Case { int before, after; };
  // The rule is not a change of sign: 2 becomes 1 and not -2, and -5 becomes 1 and not 5.
  for (const Case& c : {Case{1, -1}, Case{-1, 1}, Case{0, 1}, Case{2, 1}, Case{-5, 1}}) {
    BoomerangRotatingComponent random;
    random._direction = c.before;
    // Any nonzero value would do; it shows that the reversal also starts the sweep afresh.
    random.scannedAngle = 77;
    random.ChangeDirection();
    EXPECT_EQ(random._direction, c.after) << c.before;
    EXPECT_EQ(random.scannedAngle, 0.0f);
    DirectionalBoomerang directional;
    directional._direction = c.before;
    directional.scannedAngle = 77;
    directional.ChangeDirection();
    EXPECT_EQ(directional._direction, c.after) << c.before;
    EXPECT_EQ(directional.scannedAngle, 0.0f);
  }
}

TEST_F(ObstacleTest, TheCrossingFrameTurnsTheOldWayAndItsExcessIsDropped) {
  engine::Object& b = Block();
  auto& swing = Add<DirectionalBoomerang>(b, [](auto& o) { o.angleToScan = 10; });
  // 30°/s × 0.15 s = 4.5° a frame: 4.5, 9, then 13.5 ≥ 10 reverses.
  Frames(3, 0.15f);
  EXPECT_EQ(swing._direction, -1);
  EXPECT_EQ(swing.scannedAngle, 0.0f);
  // 20 + 13.5 = 33.5: the block overshoots its 10° by 3.5, and that is not turned back.
  EXPECT_NEAR(b.transform().localEulerAngles().y, 33.5f, 1e-3f);
  Frame(0.15f);
  // The sweep counts upwards whichever way the block turns, so moving back by 4.5° to a yaw of 29°
  // still adds 4.5.
  EXPECT_NEAR(swing.scannedAngle, 4.5f, 1e-5f);
  EXPECT_NEAR(b.transform().localEulerAngles().y, 29, 1e-3f);
}

TEST_F(ObstacleTest, AnAuthoredDirectionOfZeroOrTwo) {
  engine::Object& still = Block();
  Add<DirectionalRotating>(still, [](auto& o) { o._direction = 0; });
  engine::Object& waiting = Block();
  auto& swing = Add<DirectionalBoomerang>(waiting, [](auto& o) {
    // The sweep grows with speed and time and not with the direction. A block with direction 0
    // therefore stands still but keeps counting, and the reversal sets it moving.
    o._direction = 0;
    o.angleToScan = 10;
  });
  engine::Object& doubled = Block();
  auto& fast = Add<DirectionalBoomerang>(doubled, [](auto& o) {
    o._direction = 2;
    o.angleToScan = 10;
  });

  // Two frames of 0.15 s: 9° swept, no reversal yet.
  Frames(2, 0.15f);
  EXPECT_NEAR(still.transform().localEulerAngles().y, 20, 1e-3f);
  EXPECT_NEAR(waiting.transform().localEulerAngles().y, 20, 1e-3f);
  // The direction multiplies the turn, so 2 doubles the movement while the sweep stays at 9°: 20 +
  // 18 = 38.
  EXPECT_NEAR(doubled.transform().localEulerAngles().y, 38, 1e-3f);  // 2 × 9°

  // The third frame crosses 10°: the doubled one turns 9° more, then both reverse to…
  Frame(0.15f);
  EXPECT_EQ(swing._direction, 1);  // 0 → 1
  EXPECT_EQ(fast._direction, 1);   // 2 → 1
  EXPECT_NEAR(doubled.transform().localEulerAngles().y, 47, 1e-3f);
  Frame(0.15f);
  EXPECT_NEAR(waiting.transform().localEulerAngles().y, 24.5f, 1e-3f);
  // At direction 1 the step is back to 4.5°, so 47 becomes 51.5.
  EXPECT_NEAR(doubled.transform().localEulerAngles().y, 51.5f, 1e-3f);
  Frames(20, 0.15f);
  // A spin has no reversal to rescue it, so direction 0 keeps it still for good.
  EXPECT_NEAR(still.transform().localEulerAngles().y, 20, 1e-3f);
}

TEST_F(ObstacleTest, AnAngleToScanOfZeroOrLessReversesEveryFrame) {
  for (float angle : {0.0f, -10.0f}) {
    engine::Object& b = Block();
    auto& swing = Add<DirectionalBoomerang>(b, [&](auto& o) { o.angleToScan = angle; });
    // The sweep is at least zero after a frame and so already meets a limit of 0 or -10; the
    // directions alternate from the default of 1.
    for (int expected : {-1, 1, -1, 1}) {
      Frame();
      EXPECT_EQ(swing._direction, expected) << angle;
    }
    // Even a frame of no game time reverses it.
    scene.time().SetTimeScale(0);
    Frame();
    EXPECT_EQ(swing._direction, -1) << angle;
    // The next angle runs in the same scene and needs time to move again.
    scene.time().SetTimeScale(1);
  }
}

TEST_F(ObstacleTest, ASpeedOfZeroOrLessNeverReverses) {
  for (float speed : {0.0f, -30.0f}) {
    engine::Object& a = Block();
    auto& random = Add<BoomerangRotatingComponent>(a, [&](auto& o) { o._speed = speed; });
    // The starting direction is random, so the test compares with what was drawn and not with a
    // fixed value.
    const int drawn = random._direction;
    engine::Object& b = Block();
    auto& directional = Add<DirectionalBoomerang>(b, [&](auto& o) { o._speed = speed; });
    Frames(1200);  // 20 s, long past a 180° swing at 30°/s
    EXPECT_EQ(random._direction, drawn) << speed;
    EXPECT_EQ(directional._direction, 1) << speed;
    // At speed 0 the sweep stays at 0, and at -30 it falls further below it, so neither can reach
    // the limit.
    EXPECT_LE(directional.scannedAngle, 0.0f) << speed;
  }
}

TEST_F(ObstacleTest, AllMotionStandsStillAtTimeScaleZero) {
  engine::Object& a = Block();
  Add<RotatingComponent>(a, [](auto&) {});
  engine::Object& b = Block();
  Add<DirectionalRotating>(b, [](auto&) {});
  engine::Object& c = Block();
  auto& swingA = Add<BoomerangRotatingComponent>(c, [](auto&) {});
  engine::Object& d = Block();
  auto& swingB = Add<DirectionalBoomerang>(d, [](auto&) {});
  // One frame of real motion first, so that the swings hold a nonzero sweep which the pause has to
  // preserve.
  Frame();
  std::vector<Quaternion> before;
  for (engine::Object* o : {&a, &b, &c, &d}) before.push_back(o->transform().localRotation());
  const float sweptA = swingA.scannedAngle, sweptB = swingB.scannedAngle;

  scene.time().SetTimeScale(0);
  Frames(120);
  size_t i = 0;
  for (engine::Object* o : {&a, &b, &c, &d}) {
    // Compared exactly: a paused frame must not even disturb the last bits of the rotation.
    EXPECT_EQ(o->transform().localRotation(), before[i++]);
  }
  EXPECT_EQ(swingA.scannedAngle, sweptA);
  EXPECT_EQ(swingB.scannedAngle, sweptB);
}

TEST_F(ObstacleTest, ASwingKeepsItsSweptAngleAcrossDeactivation) {
  engine::Object& a = Block();
  auto& random = Add<BoomerangRotatingComponent>(a, [](auto&) {});
  engine::Object& b = Block();
  auto& directional = Add<DirectionalBoomerang>(b, [](auto&) {});
  // 30 frames of 0.1 s at 30°/s stop halfway through a 180° swing, well clear of a reversal that
  // would reset the sweep.
  Frames(30, 0.1f);  // 90° swept
  a.SetActive(false);
  a.SetActive(true);
  b.SetActive(false);
  b.SetActive(true);
  // Because the sweep is kept, the next reversal comes after the 90° that remain and not after a
  // full swing.
  EXPECT_NEAR(random.scannedAngle, 90, 1e-3f);
  EXPECT_NEAR(directional.scannedAngle, 90, 1e-3f);
}

}  // namespace
}  // namespace gyrel::testing
