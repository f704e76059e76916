#pragma once
// Draws a mesh with a shared material. The mesh is shared too: every copy of
// a tier piece points at its template's mesh, so a tower of many tiers keeps
// one copy of each shape. The material is named; the scene's MaterialLibrary
// hands out the shared one, so painting a theme repaints every piece at once.
// A colour in the renderer's property block wins over the material's.

#include <memory>
#include <string>

#include "engine/core/MeshData.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace engine {

/// A mesh drawn with a shared material.
class MeshRenderer : public ComponentT<MeshRenderer, Renderer> {
 public:
  static constexpr const char* kTypeName = "MeshRenderer";
  Kind kind() const override { return Kind::Mesh; }

  MeshRenderer() = default;
  /// A renderer of `mesh` with the material named `materialName`.
  MeshRenderer(std::shared_ptr<const MeshData> mesh, std::string materialName)
      : _mesh(std::move(mesh)), _materialName(std::move(materialName)) {}

  /// The mesh drawn (null: nothing).
  const std::shared_ptr<const MeshData>& mesh() const { return _mesh; }
  void SetMesh(std::shared_ptr<const MeshData> mesh) { _mesh = std::move(mesh); }
  /// The shared material's name.
  const std::string& materialName() const { return _materialName; }
  /// Names the shared material (looked up in the scene's library now, if active).
  void SetMaterialName(std::string name);
  /// The shared material (null until the renderer found its library).
  Material* sharedMaterial() const { return _material.get(); }
  /// Uses this material object directly (tests, code-built looks).
  void SetSharedMaterial(std::shared_ptr<Material> material) { _material = std::move(material); }
  /// The colour drawn: the property block's "_Color" if set, else the
  /// material's, else white.
  Color drawColor() const;

  /// Authored: "material" and a generated mesh ("kind": "sphere", "radius", …).
  void VisitFields(FieldVisitor& v) override;
  std::string CheckAuthored() const override;
  void Awake() override;
  void OnEnable() override;

 private:
  void FindMaterial();

  std::shared_ptr<const MeshData> _mesh;
  std::string _materialName;
  std::shared_ptr<Material> _material;
  MeshRecipe _recipe;
};

}  // namespace engine
