/*
 * Ranks the authored skins, reports which are unlocked and puts a chosen one on the ball. Awake
 * sorts the list once, and the flags from UpdateConditions follow that order, so an index means
 * the same skin in both. ApplySkin then pushes one skin's colours out to the renderers, trails and
 * emitters, and remembers it by pointer.
 */
#include "gyrel/view/ball/BallMaterialApplier.h"

#include <algorithm>

#include "engine/app/Trace.h"
#include "engine/core/Scene.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/TrailRenderer.h"

namespace gyrel {

// The skin list is not visited here. Skins added after Awake stay unsorted until SortBallSkins is
// called again.
void BallMaterialApplier::VisitFields(engine::FieldVisitor& v) {
  v.Ref("ballRenderer", ballRenderer, engine::kRequired);
  v.RefList("trailRenderers", trailRenderers);
  v.Ref("splashDecalParticle", splashDecalParticle, engine::kRequired);
  v.Ref("bounceEffectParticles", bounceEffectParticles, engine::kRequired);
  v.Ref("explosionRenderer", explosionRenderer, engine::kRequired);
  v.Ref("explosionFlareRenderer", explosionFlareRenderer, engine::kRequired);
  v.RefList("explosionTrailRenderers", explosionTrailRenderers);
  v.RefList("fractureMeshes", fractureMeshes);
}

void BallMaterialApplier::Awake() {
  engine::View::Awake();
  // The emitters are their own main settings: nothing more to cache.
  SortBallSkins();
}

// Sorting moves the elements, so a pointer to a skin in the list, such as _applied, may afterwards
// point at a different one. Skins of equal rank end up in no fixed order.
void BallMaterialApplier::SortBallSkins() {
  std::sort(ballSkins.begin(), ballSkins.end(), [](const BallSkinAsset& a, const BallSkinAsset& b) {
    return a.skin.CompareTo(b.skin) < 0;
  });
}

std::vector<bool> BallMaterialApplier::UpdateConditions(int score, int level) const {
  std::vector<BallSkin> skins;
  skins.reserve(ballSkins.size());
  for (const auto& s : ballSkins) skins.push_back(s.skin);
  // The qualifier is needed: the member of the same name hides the free function.
  return gyrel::UpdateConditions(skins, score, level);
}

// Skins that share a name share one material, so names should be unique.
std::string BallMaterialApplier::MaterialName(const BallSkinAsset& skin) {
  return std::string(kBallMaterial) + "." + skin.skin.name;
}

// Stores the address, not a copy: the skin must outlive its use through appliedSkin().
void BallMaterialApplier::ApplySkin(const BallSkinAsset& skin) {
  _applied = &skin;
  // The skin's ball material, made in the scene's library (when the scene
  // draws) and coloured as the skin says.
  const std::string material = MaterialName(skin);
  // Without a library no colour is set, but the renderers below still receive the material name.
  if (auto* materials = scene().GetService<engine::MaterialLibrary>()) {
    materials->SetColor(material, skin.ballColor);
  }
  if (ballRenderer) ballRenderer->SetMaterialName(material);
  for (engine::MeshRenderer* m : fractureMeshes) {
    if (m) m->SetMaterialName(material);
  }
  for (engine::TrailRenderer* t : trailRenderers) {
    if (t) t->color = skin.trailColor;
  }
  for (engine::TrailRenderer* t : explosionTrailRenderers) {
    if (t) t->color = skin.trailColor;
  }
  // Each emitter starts its particles at random between the first two colour
  // keys of the skin's gradient for it.
  const auto startBetween = [](engine::ParticleEmitter* e, const engine::Color (&colors)[2]) {
    if (!e) return;
    e->startColorMin = colors[0];
    e->startColorMax = colors[1];
  };
  startBetween(splashDecalParticle, skin.splashColors);
  startBetween(bounceEffectParticles, skin.bounceColors);
  startBetween(explosionRenderer, skin.flareColors);
  startBetween(explosionFlareRenderer, skin.flareColors);
  engine::Trace::Get().Emit("skin_applied", [&] { return engine::Trace::Fields{{"skin", skin.skin.name}}; });
}

}  // namespace gyrel
