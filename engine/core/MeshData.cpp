/*
 * Builds triangle meshes for sectors, boxes, spheres and cylinders, and turns an authored recipe
 * into one of them. The shape generators compute points and normals and pass them to small helpers
 * that append vertices and triangles to one MeshData; all triangles go through a single helper
 * that settles their winding. A recipe is checked before it is built, and the result is kept in a
 * process-wide cache behind a mutex, so equal recipes can share a mesh.
 */
#include "engine/core/MeshData.h"

#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

#include "engine/core/QuoteText.h"

namespace engine {

Vector3 MeshData::boundsMin() const {
  // An empty mesh gives the origin for both corners, so its box has no extent; callers cannot tell
  // it from a single point at zero.
  if (positions.empty()) return Vector3{0};
  Vector3 m = positions[0];
  for (const Vector3& p : positions) m = glm::min(m, p);
  return m;
}

Vector3 MeshData::boundsMax() const {
  if (positions.empty()) return Vector3{0};
  Vector3 m = positions[0];
  for (const Vector3& p : positions) m = glm::max(m, p);
  return m;
}

namespace {

// Adds one triangle, turned so that its winding agrees with `outward`.
void AddTriangle(MeshData& m, uint32_t a, uint32_t b, uint32_t c, const Vector3& outward) {
  // The cross product follows the order a, b, c, so a negative dot with `outward` means the
  // triangle faces inwards and swapping two corners turns it round. Callers can therefore pass
  // corners in either order, but `outward` must point to the right side.
  const Vector3 n = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
  if (glm::dot(n, outward) < 0) std::swap(b, c);
  m.indices.insert(m.indices.end(), {a, b, c});
}

// Pushes position and normal together, which keeps both arrays the same length, and returns the
// index that triangles use for the vertex.
uint32_t AddVertex(MeshData& m, const Vector3& p, const Vector3& n) {
  m.positions.push_back(p);
  m.normals.push_back(n);
  return static_cast<uint32_t>(m.positions.size() - 1);
}

// A flat quad p0 p1 p2 p3 (in order around its edge) facing `normal`.
void AddQuad(MeshData& m, const Vector3& p0, const Vector3& p1, const Vector3& p2,
             const Vector3& p3, const Vector3& normal) {
  // The quad gets four vertices of its own, so its flat normal is not shared with neighbouring
  // faces. Both triangles use the diagonal p0 to p2, which is why the corners must run in order
  // round the edge.
  const uint32_t a = AddVertex(m, p0, normal), b = AddVertex(m, p1, normal);
  const uint32_t c = AddVertex(m, p2, normal), d = AddVertex(m, p3, normal);
  AddTriangle(m, a, b, c, normal);
  AddTriangle(m, a, c, d, normal);
}

// A strip of quads between two rows of vertices, each vertex with its own
// normal (the curved walls of sectors and cylinders).
void AddStrip(MeshData& m, const std::vector<Vector3>& rowA, const std::vector<Vector3>& rowB,
              const std::vector<Vector3>& normals) {
  // Vertices may already be in the mesh, so indices count from here: rowA[i] lands at base + i and
  // rowB[i] at base + n + i. Both rows and `normals` must have equal length.
  const uint32_t base = static_cast<uint32_t>(m.positions.size());
  for (size_t i = 0; i < rowA.size(); ++i) AddVertex(m, rowA[i], normals[i]);
  for (size_t i = 0; i < rowB.size(); ++i) AddVertex(m, rowB[i], normals[i]);
  const uint32_t n = static_cast<uint32_t>(rowA.size());
  for (uint32_t i = 0; i + 1 < n; ++i) {
    // The sum of the two edge normals points out of the middle of the quad, which is enough to
    // choose the winding.
    const Vector3 outward = normals[i] + normals[i + 1];
    AddTriangle(m, base + i, base + i + 1, base + n + i + 1, outward);
    AddTriangle(m, base + i, base + n + i + 1, base + n + i, outward);
  }
}

// A flat fan of triangles between two arcs (or an arc and the centre) in one
// plane; `inner` may be a single point.
void AddRingFace(MeshData& m, const std::vector<Vector3>& outer, const std::vector<Vector3>& inner,
                 const Vector3& normal) {
  const uint32_t base = static_cast<uint32_t>(m.positions.size());
  for (const Vector3& p : outer) AddVertex(m, p, normal);
  for (const Vector3& p : inner) AddVertex(m, p, normal);
  const uint32_t n = static_cast<uint32_t>(outer.size());
  // With a single inner point each step gives one triangle to that centre; otherwise `inner` must
  // match `outer` in length and each step gives two.
  const bool point = inner.size() == 1;
  for (uint32_t i = 0; i + 1 < n; ++i) {
    if (point) {
      AddTriangle(m, base + i, base + i + 1, base + n, normal);
    } else {
      AddTriangle(m, base + i, base + i + 1, base + n + i + 1, normal);
      AddTriangle(m, base + i, base + n + i + 1, base + n + i, normal);
    }
  }
}

}  // namespace

namespace mesh {

MeshData AnnularSector(const SectorShape& s) {
  MeshData m;
  // Build has already checked these limits, but a direct caller may not have, and zero segments
  // would divide by zero below.
  const int segments = s.segments < 1 ? 1 : s.segments;
  const float sweep = s.sweepAngle > 360 ? 360 : s.sweepAngle;
  const float z0 = s.zOffset, z1 = s.zOffset + s.thickness;
  std::vector<Vector3> outerTop, outerBottom, innerTop, innerBottom, radial, inward;
  // The loop includes both ends, so there is one more point than segments: a sweep of 45 with 8
  // segments gives 9 directions, 5.625 degrees apart.
  for (int i = 0; i <= segments; ++i) {
    const float a = (s.startAngle + sweep * static_cast<float>(i) / static_cast<float>(segments)) *
                    math::kDegToRad;
    const Vector3 dir{std::cos(a), std::sin(a), 0};
    outerTop.push_back(dir * s.outerRadius + Vector3{0, 0, z0});
    outerBottom.push_back(dir * s.outerRadius + Vector3{0, 0, z1});
    innerTop.push_back(dir * s.innerRadius + Vector3{0, 0, z0});
    innerBottom.push_back(dir * s.innerRadius + Vector3{0, 0, z1});
    radial.push_back(dir);
    inward.push_back(-dir);
  }
  // At radius zero the inner arc shrinks to the axis, so the faces become fans round one centre
  // point and the inner wall is left out.
  const bool hasInner = s.innerRadius > 0;
  // Top faces −z (up once laid flat), bottom +z.
  AddRingFace(m, outerTop, hasInner ? innerTop : std::vector<Vector3>{Vector3{0, 0, z0}},
              Vector3{0, 0, -1});
  AddRingFace(m, outerBottom, hasInner ? innerBottom : std::vector<Vector3>{Vector3{0, 0, z1}},
              Vector3{0, 0, 1});
  AddStrip(m, outerTop, outerBottom, radial);
  if (hasInner) AddStrip(m, innerTop, innerBottom, inward);
  // A full ring has no open ends. Otherwise each end is closed by a quad whose normal points away
  // from the sweep: from 0 to 90 degrees, n0 is (0, -1, 0) and n1 is (-1, 0, 0).
  if (sweep < 360) {
    const float a0 = s.startAngle * math::kDegToRad, a1 = (s.startAngle + sweep) * math::kDegToRad;
    const Vector3 n0{std::sin(a0), -std::cos(a0), 0}, n1{-std::sin(a1), std::cos(a1), 0};
    const size_t last = outerTop.size() - 1;
    AddQuad(m, innerTop[0], outerTop[0], outerBottom[0], innerBottom[0], n0);
    AddQuad(m, innerTop[last], outerTop[last], outerBottom[last], innerBottom[last], n1);
  }
  return m;
}

MeshData Box(const Vector3& size) {
  MeshData m;
  const Vector3 h = size * 0.5f;
  for (int axis = 0; axis < 3; ++axis) {
    for (float sign : {-1.0f, 1.0f}) {
      Vector3 n{0};
      n[axis] = sign;
      // The other two axes follow in cyclic order, so for y (1) they are z (2) and x (0). The sign
      // tables then walk the corners round the face, as AddQuad needs.
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      Vector3 corners[4];
      const float us[4] = {-1, 1, 1, -1}, vs[4] = {-1, -1, 1, 1};
      for (int k = 0; k < 4; ++k) {
        corners[k][axis] = sign * h[axis];
        corners[k][u] = us[k] * h[u];
        corners[k][v] = vs[k] * h[v];
      }
      AddQuad(m, corners[0], corners[1], corners[2], corners[3], n);
    }
  }
  return m;
}

MeshData Sphere(float radius, int rings, int segments) {
  MeshData m;
  rings = rings < 2 ? 2 : rings;
  segments = segments < 3 ? 3 : segments;
  for (int r = 0; r <= rings; ++r) {
    const float polar = math::kPi * static_cast<float>(r) / static_cast<float>(rings);
    // The last column repeats the positions of the first, so a row holds segments + 1 vertices and
    // the quads below need no wrap-around.
    for (int s = 0; s <= segments; ++s) {
      const float az = 2 * math::kPi * static_cast<float>(s) / static_cast<float>(segments);
      const Vector3 n{std::sin(polar) * std::cos(az), std::cos(polar), std::sin(polar) * std::sin(az)};
      AddVertex(m, n * radius, n);
    }
  }
  const uint32_t row = static_cast<uint32_t>(segments + 1);
  for (uint32_t r = 0; r < static_cast<uint32_t>(rings); ++r) {
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
      // a and b lie on this ring, d and c below them on the next. With 16 segments a row is 17, so
      // r = 1, s = 0 gives 17, 18, 35 and 34.
      const uint32_t a = r * row + s, b = a + 1, c = a + row + 1, d = a + row;
      const Vector3 out = m.normals[a] + m.normals[b] + m.normals[c] + m.normals[d];
      if (r != 0) AddTriangle(m, a, b, c, out);                              // skip the pole's sliver
      if (r + 1 != static_cast<uint32_t>(rings)) AddTriangle(m, a, c, d, out);
    }
  }
  return m;
}

MeshData Cylinder(float radius, float height, int segments) {
  MeshData m;
  segments = segments < 3 ? 3 : segments;
  const float h = height * 0.5f;
  std::vector<Vector3> top, bottom, radial;
  for (int s = 0; s <= segments; ++s) {
    const float a = 2 * math::kPi * static_cast<float>(s) / static_cast<float>(segments);
    const Vector3 dir{std::cos(a), 0, std::sin(a)};
    top.push_back(dir * radius + Vector3{0, h, 0});
    bottom.push_back(dir * radius + Vector3{0, -h, 0});
    radial.push_back(dir);
  }
  // Wall and caps each add their own rim vertices, so the wall shades smoothly while the edge to
  // the flat caps stays sharp.
  AddStrip(m, top, bottom, radial);
  AddRingFace(m, top, {Vector3{0, h, 0}}, Vector3{0, 1, 0});
  AddRingFace(m, bottom, {Vector3{0, -h, 0}}, Vector3{0, -1, 0});
  return m;
}

}  // namespace mesh

void MeshRecipe::VisitFields(FieldVisitor& v) {
  v.Field("kind", kind);
  v.Field("startAngle", sector.startAngle);
  v.Field("sweepAngle", sector.sweepAngle);
  v.Field("innerRadius", sector.innerRadius);
  v.Field("outerRadius", sector.outerRadius);
  v.Field("thickness", sector.thickness);
  v.Field("zOffset", sector.zOffset);
  // The sector's count needs its own name because "segments" below belongs to the sphere and
  // cylinder.
  v.Field("arcSegments", sector.segments);
  v.Field("size", size);
  v.Field("radius", radius);
  v.Field("height", height);
  v.Field("segments", segments);
}

std::string MeshRecipe::Check() const {
  if (kind.empty()) return {};
  if (kind == "sector") {
    // The tests are written as negated comparisons so that a NaN, for which every comparison is
    // false, is rejected too.
    if (!(sector.sweepAngle > 0 && sector.sweepAngle <= 360)) return "sweepAngle must be in (0, 360]";
    if (!(sector.innerRadius >= 0)) return "innerRadius must not be negative";
    if (!(sector.outerRadius > sector.innerRadius)) return "outerRadius must exceed innerRadius";
    if (!(sector.thickness > 0)) return "thickness must be positive";
    if (sector.segments < 1 || sector.segments > kMaxArcSegments) {
      return "arcSegments must lie in 1…" + std::to_string(kMaxArcSegments);
    }
    return {};
  }
  if (kind == "box") {
    if (!(size.x > 0 && size.y > 0 && size.z > 0)) return "box size must be positive";
    return {};
  }
  if (kind == "sphere" || kind == "cylinder") {
    if (!(radius > 0)) return "radius must be positive";
    if (kind == "cylinder" && !(height > 0)) return "height must be positive";
    if (segments < 3 || segments > kMaxRoundSegments) return "segments must lie in 3…" + std::to_string(kMaxRoundSegments);
    return {};
  }
  return "unknown mesh kind " + QuoteForMessage(kind) + " (sector, box, sphere or cylinder)";
}

std::shared_ptr<const MeshData> MeshRecipe::Build() const {
  if (kind.empty() || !Check().empty()) return nullptr;
  // Two thousand tiers share a handful of piece shapes: one mesh per recipe.
  using Key = std::tuple<std::string, float, float, float, float, float, float, int, float, float,
                         float, float, float, int>;
  static std::mutex mutex;
  static std::map<Key, std::weak_ptr<const MeshData>> cache;
  // The key holds every field, including those the kind ignores, so two boxes that differ only in
  // radius get separate meshes. A new field that affects the shape must be added here, or
  // different recipes would share one mesh.
  const Key key{kind,         sector.startAngle, sector.sweepAngle, sector.innerRadius,
                sector.outerRadius, sector.thickness, sector.zOffset, sector.segments,
                size.x,       size.y,            size.z,            radius,
                height,       segments};
  // The lock is held through the build, so two threads asking for the same recipe cannot both make
  // it.
  std::lock_guard<std::mutex> lock(mutex);
  // A missing key inserts an empty weak pointer, which locks to null just as an expired one does;
  // both cases go on to build.
  if (auto hit = cache[key].lock()) return hit;
  std::shared_ptr<const MeshData> made;
  if (kind == "sector") {
    made = std::make_shared<const MeshData>(mesh::AnnularSector(sector));
  } else if (kind == "box") {
    made = std::make_shared<const MeshData>(mesh::Box(size));
  } else if (kind == "sphere") {
    // Rings follow from segments: 16 gives 9, and the smallest allowed count, 3, gives 2.
    made = std::make_shared<const MeshData>(mesh::Sphere(radius, segments / 2 + 1, segments));
  } else {
    made = std::make_shared<const MeshData>(mesh::Cylinder(radius, height, segments));
  }
  cache[key] = made;
  return made;
}

}  // namespace engine
