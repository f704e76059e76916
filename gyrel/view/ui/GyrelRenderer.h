#pragma once
// Gives one object a colour of its own that no theme changes: at creation it
// puts its authored colour in the property block of the first renderer on
// its object or below it, and a block's colour wins over the shared
// material's. Set once; nothing updates it later.

#include <string>

#include "engine/core/Component.h"
#include "engine/render/MaterialPropertyBlock.h"

namespace engine {
class Renderer;
}  // namespace engine

namespace gyrel {

/// An object's own colour, kept through theme changes.
class GyrelRenderer : public engine::ComponentT<GyrelRenderer> {
 public:
  static constexpr const char* kTypeName = "GyrelRenderer";

  /// The object's own colour. Authored.
  engine::Color color;

  void VisitFields(engine::FieldVisitor& v) override { v.Field("color", color); }
  /// The object or one below it must carry a renderer.
  std::string CheckAuthored() const override;
  /// Writes `color` into the renderer's property block.
  void Awake() override;

  /// The renderer that shows the colour (null before creation).
  engine::Renderer* renderer() const { return _renderer; }

 private:
  engine::Renderer* _renderer = nullptr;
  engine::MaterialPropertyBlock _propBlock;
};

}  // namespace gyrel
