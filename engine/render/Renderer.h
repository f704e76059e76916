#pragma once
// What every drawn thing shares: a per-renderer property block and its place
// in the scene's list of things to draw. A renderer joins the list (the
// RenderList scene service) while it is active and enabled, so the GL
// renderer never walks the scene to find what to draw.

#include "engine/core/Component.h"
#include "engine/core/ListSlot.h"
#include "engine/render/MaterialPropertyBlock.h"

namespace engine {

/// Base of mesh and sprite renderers.
class Renderer : public Component {
 public:
  /// Copies this renderer's property block into `out`.
  void GetPropertyBlock(MaterialPropertyBlock& out) const { out = _block; }
  /// Replaces this renderer's property block.
  void SetPropertyBlock(const MaterialPropertyBlock& block) { _block = block; }
  /// This renderer's property block.
  const MaterialPropertyBlock& propertyBlock() const { return _block; }
  /// Whether the GL renderer draws it (a switched-off renderer is skipped).
  bool visible = true;
  /// What draws it: the scene pass (meshes, sprites) or the effects pass
  /// (particles, trails). The drawing asks every renderer in sight each
  /// frame, and this is far cheaper there than a cast per kind.
  enum class Kind { Mesh, Sprite, Particles, Trail, Other };
  virtual Kind kind() const { return Kind::Other; }

  void OnEnable() override;
  void OnDisable() override;
  void OnMarkedForDestroy() override;
  void OnDestroy() override;

 protected:
  Renderer() = default;
  Renderer(const Renderer&) = default;

 private:
  void Leave();

  MaterialPropertyBlock _block;
  ListSlot _slot;
  friend class RenderList;
};

}  // namespace engine
