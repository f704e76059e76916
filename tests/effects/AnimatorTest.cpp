// The ball's view mesh: squashed on a bounce, stretched while fast, beating
// at the level end, back at its rest scale otherwise, frozen while paused.

#include <gtest/gtest.h>

#include "EffectsScene.h"
#include "engine/render/Animator.h"
#include "engine/render/EffectsFlight.h"

using engine::Animator;
using engine::Vector3;

namespace {

// Drives an Animator through its trigger and flags, runs frames of the real loop, and reads the
// outcome from the local scale of the view, a child of the ball. SetUp gives the view a rest scale
// of 2, not 1, so expected values are 2 times a factor and a pose that ignored the rest scale
// would show. The shard test at the end does without the fixture: it builds its own scene and loop
// and takes an EffectsFlight through its lifetime and a restart.
class AnimatorTest : public effects_test::EffectsScene {
 protected:
  void SetUp() override {
    engine::Object& ball = scene.CreateObject("Ball");
    view = &scene.CreateObject("View", &ball.transform()).transform();
    view->SetLocalScale({2, 2, 2});
    anim = &ball.AddComponent<Animator>();
    anim->target = view;
    anim->Awake();  // the target was set after the component woke
  }
  Vector3 Scale() const { return view->localScale(); }

  engine::Transform* view = nullptr;
  Animator* anim = nullptr;
};

TEST_F(AnimatorTest, ABounceSquashesTheViewAndItSpringsBackToRest) {
  Frames(3);
  EXPECT_EQ(Scale(), (Vector3{2, 2, 2}));
  anim->SetTrigger(Animator::kHit);
  Frames(1);
  EXPECT_LT(Scale().y, 2 * (1 - 0.25f)) << "flattened";
  EXPECT_GT(Scale().x, 2.0f) << "and wider";
  EXPECT_EQ(Scale().x, Scale().z);
  // The cast drops a part frame, so two extra frames carry the squash past its end. The check
  // after it is exact: the spring has to land on the rest scale, not just come near it.
  Frames(static_cast<int>(anim->squashTime * 60) + 2);
  EXPECT_EQ(Scale(), (Vector3{2, 2, 2}));

  // A second bounce during the first starts the squash over.
  anim->SetTrigger(Animator::kHit);
  Frames(5);
  anim->SetTrigger(Animator::kHit);
  Frames(1);
  EXPECT_LT(Scale().y, 2 * (1 - 0.25f));
}

TEST_F(AnimatorTest, SpeedStretchesWhileSetAndTheLevelEndBeats) {
  anim->SetBool(Animator::kFast, true);
  Frames(20);
  EXPECT_NEAR(Scale().y, 2 * (1 + anim->stretch), 1e-4f);
  EXPECT_LT(Scale().x, 2.0f);
  anim->SetBool(Animator::kFast, false);
  Frames(20);
  EXPECT_EQ(Scale(), (Vector3{2, 2, 2}));

  anim->SetBool(Animator::kLevelEnd, true);
  float biggest = 0;
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    EXPECT_GE(Scale().y, 2.0f - 1e-5f);
    EXPECT_FLOAT_EQ(Scale().x, Scale().y) << "the beat swells evenly";
    biggest = std::max(biggest, Scale().y);
  }
  // Frames sample the beat at 60 a second and can miss its very top, so four fifths of the swell
  // is enough.
  EXPECT_GT(biggest, 2 * (1 + 0.8f * anim->beat));
  anim->SetBool(Animator::kLevelEnd, false);
  Frames(1);
  EXPECT_EQ(Scale(), (Vector3{2, 2, 2}));
}

TEST_F(AnimatorTest, PausedGameHoldsThePoseAndARestingViewIsNotWritten) {
  anim->SetTrigger(Animator::kHit);
  Frames(2);
  const Vector3 held = Scale();
  scene.time().SetTimeScale(0);
  Frames(30);
  EXPECT_EQ(Scale(), held);
  scene.time().SetTimeScale(1);
  Frames(30);
  EXPECT_EQ(Scale(), (Vector3{2, 2, 2}));
  // Writing the same scale again would leave the value equal, so the version is compared to catch
  // needless writes.
  const unsigned version = view->version();
  Frames(10);
  EXPECT_EQ(view->version(), version);
}

TEST(EffectsFlight, AShardFliesFallsAndShrinksAwayThenStartsOverWhenShownAgain) {
  engine::Scene scene;
  engine::MainThreadQueue queue;
  engine::FrameLoop loop{scene, queue};
  engine::Object& broken = scene.CreateObject("BrokenBall");
  engine::Object& shard = scene.CreateObject("Shard", &broken.transform());
  shard.transform().SetLocalPosition({0.1f, 0, 0});
  auto& flight = shard.AddComponent<engine::EffectsFlight>();
  flight.velocity = {1, 2, 0};
  flight.gravity = 4;
  flight.lifetime = 1;
  for (int i = 0; i < 30; ++i) loop.RunFrame(1.0f / 60);
  // After 30 frames, 0.5 s have passed: x is 0.1 + 1 × 0.5 = 0.6 and y is 1 - 0.5 = 0.5.
  EXPECT_NEAR(shard.transform().localPosition().x, 0.1f + 0.5f, 1e-3f);
  EXPECT_NEAR(shard.transform().localPosition().y, 2 * 0.5f - 0.5f * 4 * 0.25f, 1e-3f);
  EXPECT_EQ(shard.transform().localScale(), (Vector3{1, 1, 1}));
  for (int i = 0; i < 40; ++i) loop.RunFrame(1.0f / 60);
  EXPECT_EQ(shard.transform().localScale(), (Vector3{0, 0, 0})) << "gone at the end of its flight";

  // Only the parent is switched, and no frame runs before the checks, so the reset has to come
  // from the activation change itself. Moving the parent shows that the start is kept in local
  // space.
  broken.SetActive(false);
  broken.transform().SetPosition({5, 5, 5});
  broken.SetActive(true);
  EXPECT_EQ(shard.transform().localPosition(), (Vector3{0.1f, 0, 0}));
  EXPECT_EQ(shard.transform().localScale(), (Vector3{1, 1, 1}));
}

}  // namespace
