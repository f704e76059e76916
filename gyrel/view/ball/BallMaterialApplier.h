#pragma once
// Holds the authored skins (sorted once, at creation), decides which are
// unlocked for a score and level, and dresses the ball and its effects in a
// skin. The drawing of a skin's look belongs to the renderer; what was
// applied is kept here so it can be read back.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/wiring/View.h"
#include "gyrel/view/ball/BallSkin.h"

namespace gyrel {

/// A skin as authored: its unlock rule and its look.
struct BallSkinAsset {
  BallSkin skin;
  /// The picture on its button.
  std::string icon;
  engine::Color ballColor{1, 1, 1, 1};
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
  /// The ball's shared material (a name in the scene's MaterialLibrary).
  static constexpr const char* kBallMaterial = "Ball";

  std::vector<BallSkinAsset> ballSkins;

  void Awake() override;
  /// Sorts the skins by ascending score value.
  void SortBallSkins();
  /// One unlock flag per skin, in list order.
  std::vector<bool> UpdateConditions(int score, int level) const;
  /// Dresses the ball and its effects in `skin`.
  void ApplySkin(const BallSkinAsset& skin);
  /// The skin applied last (nullptr before the first).
  const BallSkinAsset* appliedSkin() const { return _applied; }

 private:
  const BallSkinAsset* _applied = nullptr;
};

}  // namespace gyrel
