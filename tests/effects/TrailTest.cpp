// Trails keep the points of their time window only, lay points only while
// emitting, and draw as a ribbon that fades towards its tail.

#include <gtest/gtest.h>

#include "EffectsScene.h"
#include "engine/render/EffectsRenderer.h"
#include "engine/render/TrailRenderer.h"

using engine::TrailRenderer;
using engine::Vector3;

namespace {

// Feeds a TrailRenderer time steps and head positions by hand, then looks at the points it keeps
// or at the ribbon EffectsRenderer builds from them. Trail sets a window of 0.3 s and a spacing of
// 0.05, and Fall moves 0.1 a step, so a falling trail has gone far enough to lay a point at every
// step. The height _y carries on from one Fall to the next, so a test can change a setting in
// mid-fall without a jump.
class TrailTest : public effects_test::EffectsScene {
 protected:
  TrailRenderer& Trail() {
    TrailRenderer& t = scene.CreateObject("Trail").AddComponent<TrailRenderer>();
    t.time = 0.3f;
    t.minVertexDistance = 0.05f;
    return t;
  }
  // Falls 0.1 each step of 0.05 s, as a ball does at 2 m/s.
  void Fall(TrailRenderer& t, int steps) {
    for (int i = 0; i < steps; ++i) {
      _y -= 0.1f;
      t.Advance(0.05f, {0, _y, 0});
    }
  }
  float _y = 0;
};

TEST_F(TrailTest, KeepsOnlyThePointsOfItsTimeWindowAndFollowsTheHead) {
  TrailRenderer& t = Trail();
  // Lasts 2 s, far longer than the window, so old points must have been dropped: 0.3 / 0.05 = 6
  // laid points, plus the head.
  Fall(t, 40);
  ASSERT_FALSE(t.points().empty());
  EXPECT_LE(t.points().size(), 7u) << "0.3 s of points laid every 0.05 s, and the riding head";
  EXPECT_GE(t.points().size(), 5u);
  for (const auto& p : t.points()) EXPECT_LT(p.age, t.time);
  EXPECT_EQ(t.points().back().position, (Vector3{0, _y, 0}));
  for (size_t i = 1; i < t.points().size(); ++i) {
    EXPECT_GT(t.points()[i - 1].age, t.points()[i].age) << "oldest first";
  }
}

TEST_F(TrailTest, LaysNoPointWhileNotEmittingAndTheOldOnesFadeAway) {
  TrailRenderer& t = Trail();
  t.emitting = false;
  Fall(t, 10);
  EXPECT_TRUE(t.points().empty());

  t.emitting = true;
  Fall(t, 10);
  const size_t laid = t.points().size();
  ASSERT_GE(laid, 2u);
  t.emitting = false;
  // The fall goes on for 0.3 without laying. A point laid in these steps would be at most 0.2
  // above _y, while the older ones are at least 0.3 above.
  Fall(t, 3);
  EXPECT_LT(t.points().size(), laid);
  for (const auto& p : t.points()) EXPECT_GT(p.position.y, _y + 0.25f) << "nothing new near the ball";
  // Seven steps without emitting make 0.35 s, just over the window.
  Fall(t, 4);
  EXPECT_TRUE(t.points().empty()) << "every point is older than the window";
}

TEST_F(TrailTest, StandingStillLaysNothingNewAndNoTimeChangesNothing) {
  TrailRenderer& t = Trail();
  for (int i = 0; i < 30; ++i) t.Advance(0.05f, {1, 2, 3});
  EXPECT_LE(t.points().size(), 2u);

  Fall(t, 4);
  const std::vector<engine::TrailPoint> before = t.points();
  // The far position would stretch the trail if a step of no time still moved the head.
  t.Advance(0, {5, 5, 5});
  ASSERT_EQ(t.points().size(), before.size());
  EXPECT_EQ(t.points().back().position, before.back().position);

  // The window alone would hold more than three points at this speed, so the cap is what limits
  // them.
  t.maxPoints = 3;
  Fall(t, 3);
  EXPECT_LE(t.points().size(), 3u);
}

TEST_F(TrailTest, DrawsARibbonThatFadesAndNarrowsToTheTail) {
  TrailRenderer& t = Trail();
  t.width = 0.1f;
  t.endWidth = 0;
  Fall(t, 20);
  engine::EffectsRenderer fx;
  fx.BeginFrame();
  ASSERT_TRUE(fx.Collect(t));
  fx.Build(View());
  const size_t n = t.points().size();
  // Each point gives two vertices and each gap between points two triangles: 7 points make 14
  // vertices and 36 indices.
  ASSERT_EQ(fx.vertices().size(), 2 * n);
  ASSERT_EQ(fx.batches().size(), 1u);
  EXPECT_EQ(fx.batches()[0].indexCount, static_cast<int>(6 * (n - 1)));
  // Vertices follow the order of the points, oldest first, so the last pair is the head and the
  // first pair the tail.
  const auto& head0 = fx.vertices()[2 * n - 2];
  const auto& head1 = fx.vertices()[2 * n - 1];
  const auto& tail0 = fx.vertices()[0];
  const auto& tail1 = fx.vertices()[1];
  EXPECT_NEAR(glm::length(head0.position - head1.position), 0.1f, 1e-4f);
  EXPECT_FLOAT_EQ(head0.color.a, 1.0f);
  // Not zero, because the oldest point kept is still younger than the window and has not quite
  // reached endWidth.
  EXPECT_LT(glm::length(tail0.position - tail1.position), 0.05f);
  EXPECT_LT(tail0.color.a, 0.5f);
}

}  // namespace
