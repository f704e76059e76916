#pragma once
// Plain triangle meshes and the generators of the shapes the game is built
// from: tier pieces (annular sectors), boxes, spheres and cylinders. The
// renderer draws them and the physics layer makes colliders of them, so both
// see the same surface.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Math.h"

namespace engine {

/// Positions, normals and triangle indices of one mesh. Triangles wind so that
/// cross(b − a, c − a) points out of the surface (clockwise seen from outside
/// in the engine's left-handed space); normals are per vertex: flat faces
/// have their own vertices, curved walls share smooth radial normals.
struct MeshData {
  std::vector<Vector3> positions;  ///< one per vertex
  std::vector<Vector3> normals;    ///< one per vertex, unit length
  std::vector<uint32_t> indices;   ///< three per triangle

  /// Number of triangles.
  size_t triangleCount() const { return indices.size() / 3; }
  /// Lowest corner of the axis-aligned box around the positions.
  Vector3 boundsMin() const;
  /// Highest corner of that box.
  Vector3 boundsMax() const;
};

/// What an annular sector (a tier piece) looks like.
struct SectorShape {
  float startAngle = 0;    ///< degrees from local +x towards local +y
  float sweepAngle = 45;   ///< degrees covered, > 0 and ≤ 360
  float innerRadius = 0.2f;
  float outerRadius = 1.1f;
  float thickness = 0.1f;  ///< extent along local z
  float zOffset = 0;       ///< local z of the top face; the piece reaches to zOffset + thickness
  int segments = 8;        ///< arc subdivisions, ≥ 1
};

namespace mesh {

/// An annular sector lying in its local x–y plane with its thickness along
/// local z: the rotation Euler(90, yaw, 0) lays it flat with local z pointing
/// down, so its top face (z = zOffset) lies at the origin's height.
MeshData AnnularSector(const SectorShape& shape);
/// A box of the given full size, centred on the origin.
MeshData Box(const Vector3& size);
/// A UV sphere centred on the origin (rings ≥ 2, segments ≥ 3).
MeshData Sphere(float radius, int rings = 12, int segments = 16);
/// A closed cylinder along local y, centred on the origin (segments ≥ 3).
MeshData Cylinder(float radius, float height, int segments = 16);

}  // namespace mesh

/// An authored description of a generated mesh ("sector", "box", "sphere" or
/// "cylinder" and its sizes), so content can give pieces their shape.
struct MeshRecipe {
  /// Most arc subdivisions of a sector (half a degree each round a whole ring).
  static constexpr int kMaxArcSegments = 720;
  /// Most subdivisions round a sphere or a cylinder.
  static constexpr int kMaxRoundSegments = 256;

  std::string kind;              ///< empty: no generated mesh
  SectorShape sector;            ///< used by "sector"
  Vector3 size{1, 1, 1};         ///< used by "box"
  float radius = 0.5f;           ///< used by "sphere" and "cylinder"
  float height = 1;              ///< used by "cylinder"
  int segments = 16;             ///< used by "sphere" and "cylinder"

  /// Lists the recipe's fields under the given names (kind, startAngle, …).
  void VisitFields(FieldVisitor& v);
  /// What is wrong with the recipe (unknown kind, a size ≤ 0, too many
  /// subdivisions), or empty.
  std::string Check() const;
  /// The mesh; equal recipes share one mesh for as long as someone holds it.
  /// Null for an empty kind or a recipe that fails Check.
  std::shared_ptr<const MeshData> Build() const;
};

}  // namespace engine
