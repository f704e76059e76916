// Transforms in the engine's conventions: Euler angles z, x, y about fixed
// axes, stable read-back at x = ±90°, world poses through the hierarchy.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"

using namespace engine;

namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Angles compare modulo 360.
void ExpectAngles(const Vector3& a, const Vector3& b, float eps = 0.02f) {
  for (int i = 0; i < 3; ++i) {
    float d = std::fmod(std::abs(a[i] - b[i]), 360.0f);
    d = std::min(d, 360.0f - d);
    EXPECT_LT(d, eps) << "component " << i << ": " << a[i] << " vs " << b[i];
  }
}

}  // namespace

TEST(Euler, PositiveYawTurnsClockwiseSeenFromAbove) {
  // +x (right) turned by +90° about up goes to −z (towards the viewer): clockwise from above.
  ExpectNear(math::Euler(0, 90, 0) * Vector3{1, 0, 0}, {0, 0, -1});
  // The order is z, then x, then y: the same as Qy * Qx * Qz.
  const Quaternion q = math::Euler(30, 40, 50);
  const Quaternion manual = math::AngleAxis(40, math::kUp) * math::AngleAxis(30, math::kRight) *
                            math::AngleAxis(50, math::kForward);
  ExpectNear(q * Vector3{0.3f, 0.5f, 0.7f}, manual * Vector3{0.3f, 0.5f, 0.7f});
}

TEST(Euler, ReadBackRoundTripsIncludingGimbalLock) {
  const Vector3 cases[] = {{0, 0, 0},     {10, 20, 30},  {90, 37, 0},   {90, 359, 0},
                           {-90, 120, 0}, {45, 200, 10}, {270, 15, 0},  {0, 180, 0},
                           {89.9f, 10, 0}};
  for (const Vector3& e : cases) {
    const Quaternion q = math::Euler(e);
    const Vector3 back = math::ToEuler(q);
    // Whatever angles come back must give the same rotation...
    ExpectNear(math::Euler(back) * Vector3{1, 2, 3}, q * Vector3{1, 2, 3}, 1e-3f);
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
    }
  }
  // ...and at x = ±90 the turn about the vertical is read back as y, with z = 0:
  // adding to y and writing back turns about the up axis, as obstacles do.
  ExpectAngles(math::ToEuler(math::Euler(90, 37, 0)), {90, 37, 0});
  ExpectAngles(math::ToEuler(math::Euler(-90, 120, 0)), {270, 120, 0});
  Vector3 e = math::ToEuler(math::Euler(90, 10, 0));
  for (int i = 0; i < 400; ++i) {
    e = math::ToEuler(math::Euler(e.x, e.y + 1.0f, e.z));
  }
  ExpectAngles(e, {90, 50, 0}, 0.05f);
}

TEST(TransformHierarchy, WorldPoseFollowsParentsAndSetParentKeepsIt) {
  Scene scene;
  Object& root = scene.CreateObject("root");
  Object& child = scene.CreateObject("child", &root.transform());
  root.transform().SetPosition({1, 2, 3});
  root.transform().SetRotation(math::Euler(0, 90, 0));
  root.transform().SetLocalScale({2, 2, 2});
  child.transform().SetLocalPosition({1, 0, 0});
  // Scaled by 2, turned +90° about up (x → −z), moved by (1, 2, 3).
  ExpectNear(child.transform().position(), {1, 2, 1});
  child.transform().SetPosition({5, 5, 5});
  ExpectNear(child.transform().position(), {5, 5, 5});

  // Re-parenting keeps the world pose.
  Object& other = scene.CreateObject("other");
  other.transform().SetPosition({-4, 0, 2});
  other.transform().SetRotation(math::Euler(0, 30, 0));
  const Vector3 before = child.transform().position();
  const Quaternion rot = child.transform().rotation();
  child.transform().SetParent(&other.transform());
  ExpectNear(child.transform().position(), before);
  ExpectNear(child.transform().rotation() * Vector3{1, 0, 0}, rot * Vector3{1, 0, 0});
  ExpectNear(child.transform().lossyScale(), {2, 2, 2});
  EXPECT_EQ(other.Find("child"), &child);
  EXPECT_EQ(root.transform().childCount(), 0);
}

TEST(TransformHierarchy, RotateAboutOwnUpTurnsChildrenWithIt) {
  Scene scene;
  Object& tower = scene.CreateObject("tower");
  Object& piece = scene.CreateObject("piece", &tower.transform());
  piece.transform().SetLocalPosition({0, 0, 1});
  tower.transform().Rotate(math::kUp, -90.0f);
  // A negative turn is anticlockwise seen from above: +z goes to −x.
  ExpectNear(piece.transform().position(), {-1, 0, 0});
}

// The world matrix is kept between calls: it must still follow every change
// of the chain above it, and stay exactly the product of the local poses
// (the drawing and the game read it, and runs must repeat bit for bit).
TEST(TransformHierarchy, KeptWorldMatrixFollowsEveryChangeAbove) {
  Scene scene;
  Object& tower = scene.CreateObject("tower");
  Object& tier = scene.CreateObject("tier", &tower.transform());
  Object& piece = scene.CreateObject("piece", &tier.transform());
  Object& other = scene.CreateObject("other");
  tier.transform().SetLocalPosition({0, -3, 0});
  piece.transform().SetLocalEulerAngles({90, 30, 0});
  piece.transform().SetLocalScale({1, 1, 2.5f});
  other.transform().SetLocalPosition({4, 0, 0});
  const auto local = [](const Transform& t) {
    return glm::translate(Matrix4(1), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
           glm::scale(Matrix4(1), t.localScale());
  };
  const auto composed = [&](const Transform& t) {
    Matrix4 m = local(t);
    for (const Transform* p = t.parent(); p; p = p->parent()) m = local(*p) * m;
    return m;
  };
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"nothing", [] {}},
      {"the tower turns", [&] { tower.transform().Rotate(math::kUp, -7.5f); }},
      {"the tier moves", [&] { tier.transform().SetLocalPosition({0, -3.5f, 0}); }},
      {"the piece is stretched", [&] { piece.transform().SetLocalScale({1, 1, 3}); }},
      {"the piece moves to another parent", [&] { piece.transform().SetParent(&other.transform(), false); }},
      {"the old parent moves", [&] { tier.transform().SetLocalPosition({0, 9, 0}); }},
      {"the new parent turns", [&] { other.transform().Rotate(math::kUp, 40); }},
      {"the piece leaves for the root", [&] { piece.transform().SetParent(nullptr, false); }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    (void)piece.transform().localToWorldMatrix();  // kept before the change
    change();
    const Matrix4 expected = composed(piece.transform());
    EXPECT_EQ(0, std::memcmp(&piece.transform().localToWorldMatrix(), &expected, sizeof expected));
  }
}
