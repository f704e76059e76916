#pragma once
// A shape made from a mesh: a convex hull of its points, or the exact triangle
// mesh. Tier pieces use the generated annular sectors; a triangle mesh only
// stands still (on a moving rigid body the convex hull is used instead).

#include <memory>

#include "engine/core/MeshData.h"
#include "engine/physics/Collider.h"

namespace engine {

/// A convex hull or a triangle mesh made from MeshData.
class MeshCollider final : public ComponentT<MeshCollider, Collider> {
 public:
  static constexpr const char* kTypeName = "MeshCollider";

  /// The mesh the shape is made from (null: no shape).
  const std::shared_ptr<const MeshData>& mesh() const { return _mesh; }
  /// Sets the mesh (rebuilds the shape in the world).
  void SetMesh(std::shared_ptr<const MeshData> mesh);
  /// Whether the shape is the mesh's convex hull.
  bool convex() const { return _convex; }
  /// Chooses the convex hull or the exact triangle mesh.
  void SetConvex(bool convex);
  /// The authored generator of the mesh (fields "kind": "sector", "sweepAngle", …),
  /// used when no mesh was set by code.
  const MeshRecipe& recipe() const { return _recipe; }

  /// Whether templates put off working out their shapes (the browser: its
  /// first frame does not wait for the shapes of tiers it does not show) until
  /// PrepareDeferredShapes; a copy that joins the world first works its own out.
  static void DeferTemplateShapes(bool defer);
  /// Works out the shapes of up to `count` templates that put them off; the
  /// number still waiting.
  static size_t PrepareDeferredShapes(size_t count);

  ~MeshCollider() override;
  void VisitFields(FieldVisitor& v) override;
  std::string CheckAuthored() const override;
  void Awake() override;

 protected:
  std::unique_ptr<btCollisionShape> MakeShape(bool movable) const override;

 private:
  void PrepareShape();
  void PrepareNow();

  std::shared_ptr<const MeshData> _mesh;
  /// A template's triangle mesh for the world, kept while the template lives.
  std::shared_ptr<const void> _keptTriangles;
  bool _convex = false;
  bool _waiting = false;  // in the templates' queue for PrepareDeferredShapes
  MeshRecipe _recipe;
};

}  // namespace engine
