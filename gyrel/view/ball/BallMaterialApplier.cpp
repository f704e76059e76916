#include "gyrel/view/ball/BallMaterialApplier.h"

#include <algorithm>

#include "engine/app/Trace.h"
#include "engine/core/Scene.h"
#include "engine/render/MaterialLibrary.h"

namespace gyrel {

void BallMaterialApplier::Awake() {
  engine::View::Awake();
  SortBallSkins();
}

void BallMaterialApplier::SortBallSkins() {
  std::sort(ballSkins.begin(), ballSkins.end(), [](const BallSkinAsset& a, const BallSkinAsset& b) {
    return a.skin.CompareTo(b.skin) < 0;
  });
}

std::vector<bool> BallMaterialApplier::UpdateConditions(int score, int level) const {
  std::vector<BallSkin> skins;
  skins.reserve(ballSkins.size());
  for (const auto& s : ballSkins) skins.push_back(s.skin);
  return gyrel::UpdateConditions(skins, score, level);
}

void BallMaterialApplier::ApplySkin(const BallSkinAsset& skin) {
  _applied = &skin;
  // The ball's shared material wears the skin's colour, when the scene draws.
  if (auto* materials = scene().GetService<engine::MaterialLibrary>()) {
    materials->SetColor(kBallMaterial, skin.ballColor);
  }
  engine::Trace::Get().Emit("skin_applied", {{"skin", skin.skin.name}});
}

}  // namespace gyrel
