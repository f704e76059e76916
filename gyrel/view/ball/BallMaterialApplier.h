#pragma once
// Holds the authored skins (sorted once, at creation), decides which are
// unlocked for a score and level, and dresses the ball and its effects in a
// skin: the ball's mesh and the shards of the broken ball wear the skin's
// ball material, the ball's trails and the explosion's trails its trail
// colour, and the splash, bounce, explosion and flare emitters start their
// particles between the skin's two colours for each.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/wiring/View.h"
#include "gyrel/view/ball/BallSkin.h"

namespace engine {
class MeshRenderer;
class ParticleEmitter;
class TrailRenderer;
}  // namespace engine

namespace gyrel {

/// A skin as authored: its unlock rule and its look.
struct BallSkinAsset {
  BallSkin skin;
  /// The picture on its button.
  std::string icon;
  /// The colour of the skin's ball material.
  engine::Color ballColor{1, 1, 1, 1};
  /// The colour of the skin's trails.
  engine::Color trailColor{1, 1, 1, 1};
  /// First two colour keys of the flare, splash and bounce gradients.
  engine::Color flareColors[2];
  engine::Color splashColors[2];
  engine::Color bounceColors[2];
};

/// The skin applier.
class BallMaterialApplier : public engine::ComponentT<BallMaterialApplier, engine::View> {
 public:
  static constexpr const char* kTypeName = "BallMaterialApplier";
  /// The start of every skin's ball material name in the scene's MaterialLibrary.
  static constexpr const char* kBallMaterial = "Ball";

  // --- Authored -------------------------------------------------------------
  std::vector<BallSkinAsset> ballSkins;
  engine::MeshRenderer* ballRenderer = nullptr;
  std::vector<engine::TrailRenderer*> trailRenderers;
  engine::ParticleEmitter* splashDecalParticle = nullptr;
  engine::ParticleEmitter* bounceEffectParticles = nullptr;
  engine::ParticleEmitter* explosionRenderer = nullptr;
  engine::ParticleEmitter* explosionFlareRenderer = nullptr;
  std::vector<engine::TrailRenderer*> explosionTrailRenderers;
  std::vector<engine::MeshRenderer*> fractureMeshes;

  // --- Life cycle ---------------------------------------------------------------
  void VisitFields(engine::FieldVisitor& v) override;
  void Awake() override;

  // --- Operations ---------------------------------------------------------------
  /// Sorts the skins by ascending score value.
  void SortBallSkins();
  /// One unlock flag per skin, in list order.
  std::vector<bool> UpdateConditions(int score, int level) const;
  /// Dresses the ball and its effects in `skin`.
  void ApplySkin(const BallSkinAsset& skin);
  /// The skin applied last (nullptr before the first).
  const BallSkinAsset* appliedSkin() const { return _applied; }
  /// The name of a skin's ball material ("Ball." and the skin's name).
  static std::string MaterialName(const BallSkinAsset& skin);

 private:
  const BallSkinAsset* _applied = nullptr;
};

}  // namespace gyrel
