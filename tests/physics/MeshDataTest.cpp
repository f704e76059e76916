// The generated meshes: closed, wound outwards, and the piece lying where the
// tower expects it once laid flat.

#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "engine/core/MeshData.h"

namespace {

using namespace engine;

using Point = std::tuple<float, float, float>;
// Rounds to four decimals, so 0.12341 and 0.12344 both become 0.1234. Two values on either side of
// a rounding boundary still give different keys, however close they are.
Point Key(const Vector3& v) {
  // Rounded so the corners that separate faces repeat compare equal.
  auto r = [](float f) { return std::round(f * 1e4f) / 1e4f; };
  return {r(v.x), r(v.y), r(v.z)};
}

// Every edge (by position) is used exactly twice, once in each direction:
// the surface is closed and consistently wound.
void ExpectClosedAndConsistent(const MeshData& m, const char* what) {
  // The key is an ordered pair, so a→b and b→a are separate entries and the winding can be checked
  // as well as the closure.
  std::map<std::pair<Point, Point>, int> directed;
  for (size_t t = 0; t < m.triangleCount(); ++t) {
    for (int e = 0; e < 3; ++e) {
      const Point a = Key(m.positions[m.indices[3 * t + e]]);
      // The modulo closes the triangle: for e = 2 the edge runs from corner 2 back to corner 0.
      const Point b = Key(m.positions[m.indices[3 * t + (e + 1) % 3]]);
      // An edge of no length would be its own reverse, so it says nothing about direction.
      if (a == b) continue;  // a sliver at a pole
      ++directed[{a, b}];
    }
  }
  for (const auto& [edge, count] : directed) {
    EXPECT_EQ(count, 1) << what << ": an edge is used twice in one direction";
    // Uses find because operator[] would insert the missing reverse edge into the map being
    // walked.
    auto back = directed.find({edge.second, edge.first});
    EXPECT_TRUE(back != directed.end() && back->second == 1) << what << ": an open edge";
  }
}

// The winding agrees with the vertex normals: cross(b − a, c − a) points out.
void ExpectOutwardWinding(const MeshData& m, const char* what) {
  // Normals are read below with the position indices, so the sizes must match. A failure here
  // leaves only this helper; the calling test goes on.
  ASSERT_EQ(m.positions.size(), m.normals.size()) << what;
  for (size_t t = 0; t < m.triangleCount(); ++t) {
    const uint32_t a = m.indices[3 * t], b = m.indices[3 * t + 1], c = m.indices[3 * t + 2];
    const Vector3 n = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
    // The cross product's length is twice the triangle's area; near zero it has no usable
    // direction.
    if (glm::length(n) < 1e-9f) continue;
    // Only the sign of the dot product matters, so the sum is left unnormalised.
    const Vector3 vn = m.normals[a] + m.normals[b] + m.normals[c];
    EXPECT_GT(glm::dot(n, vn), 0) << what << ": triangle " << t << " winds inwards";
  }
}

TEST(MeshData, EveryGeneratorMakesAClosedOutwardSurface) {
  SectorShape narrow;
  // Start 157.5 plus half of 45 centres the narrow sector on 180 degrees; the wide one runs on to
  // 472.5, past a full turn.
  narrow.startAngle = 157.5f;
  narrow.sweepAngle = 45;
  SectorShape wide = narrow;
  wide.sweepAngle = 315;
  wide.segments = 20;
  SectorShape solid = narrow;
  solid.innerRadius = 0;
  const struct {
    const char* what;
    MeshData mesh;
  } cases[] = {
      {"sector 45", mesh::AnnularSector(narrow)},
      {"sector 315", mesh::AnnularSector(wide)},
      {"sector without hole", mesh::AnnularSector(solid)},
      {"box", mesh::Box({1, 2, 3})},
      {"sphere", mesh::Sphere(0.5f, 8, 12)},
      {"cylinder", mesh::Cylinder(0.2f, 4, 12)},
  };
  for (const auto& c : cases) {
    // Without this an empty mesh would pass, since both helpers would loop over nothing.
    EXPECT_GT(c.mesh.triangleCount(), 0u) << c.what;
    ExpectOutwardWinding(c.mesh, c.what);
    ExpectClosedAndConsistent(c.mesh, c.what);
  }
}

TEST(MeshData, SectorLaidFlatHasItsTopAtTheOriginAndCoversItsAngles) {
  SectorShape s;
  s.startAngle = 0;
  s.sweepAngle = 90;
  s.innerRadius = 0.2f;
  s.outerRadius = 1.1f;
  s.thickness = 0.15f;
  const MeshData m = mesh::AnnularSector(s);
  EXPECT_NEAR(m.boundsMin().x, 0, 1e-6f);
  EXPECT_NEAR(m.boundsMax().x, 1.1f, 1e-6f);
  EXPECT_NEAR(m.boundsMax().y, 1.1f, 1e-6f);
  EXPECT_NEAR(m.boundsMin().z, 0, 1e-6f);
  EXPECT_NEAR(m.boundsMax().z, 0.15f, 1e-6f);
  // Laid flat (Euler 90, 0, 0) the piece hangs below its origin's height.
  const Quaternion flat = math::Euler(90, 0, 0);
  float top = -1e9f, bottom = 1e9f;
  for (const Vector3& p : m.positions) {
    // The quarter turn about x takes (x, y, z) to (x, −z, y): the thickness 0 to 0.15 becomes
    // heights 0 to −0.15, and the radius can be read from x and z.
    const Vector3 w = flat * p;
    top = std::max(top, w.y);
    bottom = std::min(bottom, w.y);
    const float r = std::hypot(w.x, w.z);
    EXPECT_GE(r, 0.2f - 1e-5f);
    EXPECT_LE(r, 1.1f + 1e-5f);
  }
  EXPECT_NEAR(top, 0, 1e-6f);
  EXPECT_NEAR(bottom, -0.15f, 1e-6f);
  // The top face's normal points up once laid flat.
  bool sawUp = false;
  // A normal of (0, 0, −1) turns into (0, 1, 0), so the upper face is the one at z = 0 in the
  // mesh. One such normal is enough.
  for (const Vector3& n : m.normals) sawUp |= glm::dot(flat * n, math::kUp) > 0.999f;
  EXPECT_TRUE(sawUp);
}

TEST(MeshData, RecipesShareMeshesAndRefuseBadSizes) {
  MeshRecipe a;
  a.kind = "sector";
  a.sector.sweepAngle = 30;
  MeshRecipe b = a;
  auto ma = a.Build();
  auto mb = b.Build();
  ASSERT_NE(ma, nullptr);
  // Equal recipes must give the same mesh object, not just equal contents.
  EXPECT_EQ(ma.get(), mb.get());
  b.sector.sweepAngle = 45;
  // ma is still held here, so a newly built mesh can't reuse its address and match by accident.
  EXPECT_NE(b.Build().get(), ma.get());

  const struct {
    const char* kind;
    void (*spoil)(MeshRecipe&);
    const char* message;
  } bad[] = {
      {"sector", [](MeshRecipe& r) { r.sector.sweepAngle = 0; }, "sweepAngle"},
      {"sector", [](MeshRecipe& r) { r.sector.outerRadius = 0.1f; }, "outerRadius"},
      {"sector", [](MeshRecipe& r) { r.sector.thickness = 0; }, "thickness"},
      {"box", [](MeshRecipe& r) { r.size = {1, 0, 1}; }, "size"},
      {"cylinder", [](MeshRecipe& r) { r.height = -1; }, "height"},
      {"torus", [](MeshRecipe&) {}, "unknown mesh kind"},
  };
  for (const auto& c : bad) {
    // A fresh recipe for each case keeps one spoiled field from hiding another.
    MeshRecipe r;
    r.kind = c.kind;
    c.spoil(r);
    EXPECT_NE(r.Check().find(c.message), std::string::npos) << c.kind << ": " << r.Check();
    EXPECT_EQ(r.Build(), nullptr) << c.kind;
  }
  // A default recipe is valid yet builds nothing, so a null mesh alone doesn't mean an error;
  // Check tells the two apart.
  EXPECT_EQ(MeshRecipe{}.Check(), "");
  EXPECT_EQ(MeshRecipe{}.Build(), nullptr);
}

}  // namespace
