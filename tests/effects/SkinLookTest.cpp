// A skin dresses the ball and its effects: the ball and the broken ball's
// shards wear the skin's ball material, the trails its trail colour, and
// the four emitters start their particles between the skin's two colours.

#include <gtest/gtest.h>

#include "EffectsScene.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/ParticleSimulation.h"
#include "engine/render/TrailRenderer.h"
#include "gyrel/view/ball/BallMaterialApplier.h"

using engine::Color;
using engine::MeshRenderer;
using engine::ParticleEmitter;
using engine::TrailRenderer;
using gyrel::BallMaterialApplier;
using gyrel::BallSkinAsset;

namespace {

// Applies skins through a BallMaterialApplier and reads the colours back from the renderers,
// trails and emitters wired to it. The fixture supplies the MaterialLibrary as a scene service;
// applying a skin leaves a material there under a name derived from the skin, and the ball and
// shards share it. Trails and emitters take their colours directly. The last test also steps a
// simulation, to see the colours arrive in real particles.
constexpr Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1}, kGreen{0, 1, 0, 1}, kGold{1, 0.8f, 0.2f, 1},
    kGrey{0.5f, 0.5f, 0.5f, 1}, kWhite{1, 1, 1, 1}, kBlack{0, 0, 0, 1};

// The colours share one type, so swapped arguments would still compile. They go ball, trail, then
// flare, splash and bounce in pairs; the first of a pair becomes the emitter's startColorMin and
// the second its startColorMax.
BallSkinAsset Skin(const char* name, Color ball, Color trail, Color flare0, Color flare1, Color splash0,
                   Color splash1, Color bounce0, Color bounce1) {
  BallSkinAsset s;
  s.skin.name = name;
  s.ballColor = ball;
  s.trailColor = trail;
  s.flareColors[0] = flare0;
  s.flareColors[1] = flare1;
  s.splashColors[0] = splash0;
  s.splashColors[1] = splash1;
  s.bounceColors[0] = bounce0;
  s.bounceColors[1] = bounce1;
  return s;
}

class SkinLookTest : public effects_test::EffectsScene {
 protected:
  void SetUp() override {
    // Set before any skin is applied, because the materials of the skins end up in this library.
    scene.SetService(&materials);
    auto& applierObject = scene.CreateObject("Skins");
    applier = &applierObject.AddComponent<BallMaterialApplier>();
    // The mesh is null since these tests draw nothing and look only at materials and colours.
    applier->ballRenderer = &scene.CreateObject("View").AddComponent<MeshRenderer>(nullptr, "Ball");
    // Two shards and two trails, so that an applier that painted only the first of a list would be
    // caught.
    for (int i = 0; i < 2; ++i) {
      applier->fractureMeshes.push_back(&scene.CreateObject("Shard").AddComponent<MeshRenderer>(nullptr, "Ball"));
      applier->trailRenderers.push_back(&scene.CreateObject("Side").AddComponent<TrailRenderer>());
    }
    applier->explosionTrailRenderers.push_back(&scene.CreateObject("Spark").AddComponent<TrailRenderer>());
    applier->splashDecalParticle = &scene.CreateObject("Splash").AddComponent<ParticleEmitter>();
    applier->bounceEffectParticles = &scene.CreateObject("Bounce").AddComponent<ParticleEmitter>();
    applier->explosionRenderer = &scene.CreateObject("Explosion").AddComponent<ParticleEmitter>();
    applier->explosionFlareRenderer = &scene.CreateObject("Flare").AddComponent<ParticleEmitter>();
  }
  // The library is a member of this class and is destroyed before the scene in the base class, so
  // the scene must let go of it first.
  void TearDown() override { scene.SetService<engine::MaterialLibrary>(nullptr); }

  engine::MaterialLibrary materials;
  BallMaterialApplier* applier = nullptr;
};

TEST_F(SkinLookTest, ApplyingASkinColoursTheBallItsTrailsAndItsEmitters) {
  const BallSkinAsset ember = Skin("Ember", kRed, kGold, kRed, kGold, kGreen, kBlue, kGrey, kWhite);
  applier->ApplySkin(ember);

  const std::string material = BallMaterialApplier::MaterialName(ember);
  EXPECT_EQ(applier->ballRenderer->materialName(), material);
  // Without this check, a ball and shards that all had no material would pass the comparison below
  // as equal null pointers.
  ASSERT_NE(applier->ballRenderer->sharedMaterial(), nullptr);
  EXPECT_EQ(applier->ballRenderer->drawColor(), kRed);
  for (MeshRenderer* shard : applier->fractureMeshes) {
    EXPECT_EQ(shard->sharedMaterial(), applier->ballRenderer->sharedMaterial()) << "one material for ball and shards";
  }
  for (TrailRenderer* t : applier->trailRenderers) EXPECT_EQ(t->color, kGold);
  EXPECT_EQ(applier->explosionTrailRenderers[0]->color, kGold);

  // The explosion and its flare share the skin's flare pair; the splash and the bounce have pairs
  // of their own. Ember's three pairs differ, so an emitter given the wrong pair fails.
  const struct {
    ParticleEmitter* emitter;
    Color from, to;
  } expected[] = {{applier->splashDecalParticle, kGreen, kBlue},
                  {applier->bounceEffectParticles, kGrey, kWhite},
                  {applier->explosionRenderer, kRed, kGold},
                  {applier->explosionFlareRenderer, kRed, kGold}};
  for (const auto& e : expected) {
    EXPECT_EQ(e.emitter->startColorMin, e.from) << e.emitter->gameObject().name();
    EXPECT_EQ(e.emitter->startColorMax, e.to) << e.emitter->gameObject().name();
  }
}

TEST_F(SkinLookTest, AnotherSkinRepaintsEverythingAndTheOldMaterialKeepsItsColour) {
  const BallSkinAsset ember = Skin("Ember", kRed, kGold, kRed, kGold, kGreen, kBlue, kGrey, kWhite);
  const BallSkinAsset shadow = Skin("Shadow", kBlack, kGrey, kBlack, kBlue, kGrey, kBlack, kBlack, kGrey);
  applier->ApplySkin(ember);
  applier->ApplySkin(shadow);
  EXPECT_EQ(applier->ballRenderer->drawColor(), kBlack);
  EXPECT_EQ(applier->fractureMeshes[1]->drawColor(), kBlack);
  EXPECT_EQ(applier->trailRenderers[0]->color, kGrey);
  EXPECT_EQ(applier->splashDecalParticle->startColorMax, kBlack);
  // The new skin must get its own material. Recolouring the shared one in place would turn Ember's
  // entry black as well.
  EXPECT_EQ(materials.Find(BallMaterialApplier::MaterialName(ember))->color(), kRed);
  // The applier keeps the skin's address, not a copy, so a skin has to outlive the use of
  // appliedSkin().
  EXPECT_EQ(applier->appliedSkin(), &shadow);
}

// The splash decal's particles start between the skin's two splash colours,
// whatever else the gradient held.
TEST_F(SkinLookTest, SplashParticlesStartBetweenTheSkinsTwoColours) {
  // Only the splash pair is red and blue, and the rest is white. A white that slipped in would
  // fail both checks below, with red plus blue at 2 and green at 1.
  applier->ApplySkin(Skin("Duo", kWhite, kWhite, kWhite, kWhite, kRed, kBlue, kWhite, kWhite));
  ParticleEmitter& splash = *applier->splashDecalParticle;
  // Emit works without Play, so the emitter's own rate and playing state do not matter to the
  // colours.
  splash.Emit(100);
  engine::ParticleSimulation sim;
  sim.Step(splash, 0.01f);
  ASSERT_EQ(splash.particles().size(), 100u);
  for (const auto& p : splash.particles()) {
    // A mix a quarter of the way from red to blue has r = 0.75 and b = 0.25; the sum stays 1
    // anywhere between the two.
    EXPECT_NEAR(p.startColor.r + p.startColor.b, 1.0f, 1e-5f);
    EXPECT_EQ(p.startColor.g, 0.0f);
  }
}

}  // namespace
