/*
 * Resolves the material name to the library's shared object on enabling or renaming; drawColor
 * then reads that object at each call, so a repaint needs no notice to renderers.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/MaterialLibrary.h"

namespace engine {

void MeshRenderer::VisitFields(FieldVisitor& v) {
  v.Field("material", _materialName);
  v.Field("visible", visible);
  _recipe.VisitFields(v);
}

std::string MeshRenderer::CheckAuthored() const {
  if (std::string fault = _recipe.Check(); !fault.empty()) return "MeshRenderer mesh: " + fault;
  return {};
}

void MeshRenderer::Awake() {
  // An authored shape becomes a mesh once; copies share it.
  if (!_mesh && !_recipe.kind.empty()) _mesh = _recipe.Build();
}

void MeshRenderer::OnEnable() {
  FindMaterial();
  Renderer::OnEnable();
}

void MeshRenderer::SetMaterialName(std::string name) {
  _materialName = std::move(name);
  // FindMaterial returns early while a material is held, so without this reset a new name would
  // keep the old look.
  _material.reset();
  FindMaterial();
}

void MeshRenderer::FindMaterial() {
  // A material given through SetSharedMaterial therefore survives enabling, even when a name is
  // set too.
  if (_material || _materialName.empty() || gameObject().isTemplate()) return;
  if (auto* library = scene().GetService<MaterialLibrary>()) _material = library->Get(_materialName);
}

Color MeshRenderer::drawColor() const {
  if (const Color* own = propertyBlock().FindColor(Material::kColor)) return *own;
  return _material ? _material->color() : Color{};
}

}  // namespace engine
