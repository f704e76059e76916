#include "gyrel/view/ui/GyrelRenderer.h"

#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace gyrel {

namespace {
// Inactive children count: a renderer authored on a child that shows later
// still gets the colour, and the load check agrees with the creation step.
engine::Renderer* FindRenderer(const engine::Object& o) {
  return o.GetComponentInChildren<engine::Renderer>(true);
}
}  // namespace

std::string GyrelRenderer::CheckAuthored() const {
  if (!FindRenderer(gameObject())) return "GyrelRenderer needs a renderer on its object or below it";
  return {};
}

void GyrelRenderer::Awake() {
  _propBlock = engine::MaterialPropertyBlock();
  _renderer = FindRenderer(gameObject());
  if (!_renderer) return;  // refused at load when authored; code-built objects must add one first
  _renderer->GetPropertyBlock(_propBlock);
  _propBlock.SetColor(engine::Material::kColor, color);
  _renderer->SetPropertyBlock(_propBlock);
}

}  // namespace gyrel
