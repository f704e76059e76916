// The debris that tier pieces break into, as the tier builder makes it from
// authored tiers: pieces of one shape and kind share one debris template, and
// each piece that breaks still gets a copy of its own.

#include <nlohmann/json.hpp>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/ObjectLoader.h"
#include "engine/content/TemplateLibrary.h"
#include "engine/render/MeshRenderer.h"
#include "gyrel/content/GameContent.h"
#include "gyrel/content/TierBuilder.h"
#include "gyrel/view/gyrel/component/GyrelBase.h"
#include "gyrel/view/ui/GyrelMaterialApplier.h"
#include "PieceScene.h"

namespace gyrel::testing {
namespace {

class TierDebrisTest : public PieceScene {
 protected:
  void SetUp() override {
    PieceScene::SetUp();
    RegisterGameComponents(registry);
  }

  const engine::Object& Tier(const char* json) {
    return builder.Build(nlohmann::json::parse(json), "tiers.json", "/Easy/0");
  }

  // The debris each piece of `tier` breaks into, in the order of its pieces.
  static std::vector<const engine::Object*> DebrisOf(const engine::Object& tier) {
    std::vector<GyrelBase*> pieces;
    tier.GetComponentsInChildren<GyrelBase>(pieces, true);
    std::vector<const engine::Object*> debris;
    for (const GyrelBase* p : pieces) debris.push_back(p->fracturedVersion);
    return debris;
  }

  engine::ComponentRegistry registry;
  engine::TemplateLibrary templates;
  engine::ObjectLoader loader{scene, registry, templates, KnownTags()};
  TierBuilder builder{scene, loader};
};

TEST_F(TierDebrisTest, PiecesOfOneShapeAndKindShareTheirDebrisAndOthersDoNot) {
  const auto first = DebrisOf(Tier(R"({"name": "a", "pieces": [
      {"kind": "breakable", "from": 0, "sweep": 40}, {"kind": "breakable", "from": 90, "sweep": 40},
      {"kind": "wall", "from": 180, "sweep": 40}, {"kind": "breakable", "from": 240, "sweep": 30},
      {"kind": "obstacle", "from": 290, "sweep": 40}, {"kind": "gap", "from": 330, "sweep": 30}]})"));
  const auto second = DebrisOf(Tier(R"({"name": "b", "pieces": [
      {"kind": "gap", "from": 0, "sweep": 60}, {"kind": "breakable", "from": 60, "sweep": 40}]})"));
  ASSERT_EQ(first.size(), 5u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(first[0], first[1]);
  EXPECT_EQ(second[0], first[0]);  // across tiers too
  // Another kind (its material), another sweep, an obstacle's taller shape.
  for (size_t other : {2u, 3u, 4u}) EXPECT_NE(first[other], first[0]) << other;
  EXPECT_NE(first[4], first[2]);

  // The shared debris is the piece's own: its fragments cover its sweep in its kind's material.
  auto materials = [](const engine::Object& debris) {
    std::vector<engine::MeshRenderer*> fragments;
    debris.GetComponentsInChildren<engine::MeshRenderer>(fragments, true);
    std::vector<std::string> names;
    for (const engine::MeshRenderer* f : fragments) names.push_back(f->materialName());
    return names;
  };
  EXPECT_TRUE(first[0]->isTemplate());
  const std::string breakable = GyrelMaterialApplier::kBreakableMaterial;
  const std::string wall = GyrelMaterialApplier::kWallMaterial;
  EXPECT_EQ(materials(*first[0]), (std::vector<std::string>{breakable, breakable}));  // 40° in two
  EXPECT_EQ(materials(*first[2]), (std::vector<std::string>{wall, wall}));
}

// Two pieces that share a debris template each break into a copy of their
// own, and the template stays as it was for the next tower.
TEST_F(TierDebrisTest, PiecesThatShareDebrisEachBreakIntoTheirOwnCopy) {
  const engine::Object& tier = Tier(R"({"name": "a", "pieces": [
      {"kind": "breakable", "from": 0, "sweep": 40}, {"kind": "breakable", "from": 90, "sweep": 40},
      {"kind": "gap", "from": 180, "sweep": 60}]})");
  engine::Object& tower = scene.Instantiate(tier);
  std::vector<GyrelBase*> pieces;
  tower.GetComponentsInChildren<GyrelBase>(pieces);
  ASSERT_EQ(pieces.size(), 2u);
  const engine::Object* shared = pieces[0]->fracturedVersion;
  ASSERT_EQ(pieces[1]->fracturedVersion, shared);

  for (GyrelBase* p : pieces) p->BlowIntoPieces(tower.transform());
  const engine::Object* one = pieces[0]->fracturedVersion;
  const engine::Object* other = pieces[1]->fracturedVersion;
  EXPECT_NE(one, shared);
  EXPECT_NE(other, shared);
  EXPECT_NE(one, other);
  EXPECT_FALSE(one->isTemplate());
  EXPECT_TRUE(one->activeInHierarchy());
  EXPECT_TRUE(other->activeInHierarchy());
  EXPECT_TRUE(shared->isTemplate());
  EXPECT_EQ(shared->transform().childCount(), 2);
  EXPECT_EQ(one->transform().childCount(), 2);
}


}  // namespace
}  // namespace gyrel::testing
