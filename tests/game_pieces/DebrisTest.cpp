// Smashed pieces and their debris: the swap, the explosion, the shrinking
// fragments and the debris's own end.

#include <limits>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "gyrel/view/effects/EffectDestroyer.h"
#include "gyrel/view/effects/FracturableObject.h"
#include "gyrel/view/effects/FracturePiece.h"
#include "gyrel/view/gyrel/component/GyrelBase.h"
#include "gyrel/view/gyrel/component/RegisterPieceComponents.h"
#include "PieceScene.h"

namespace gyrel::testing {
namespace {

using engine::Quaternion;
using engine::Rigidbody;
using engine::Vector3;
namespace math = engine::math;

// A debris template: a root with the explosion and a lifetime, two fragments
// with bodies and the shrink, and one switched-off fragment.
class DebrisTest : public PieceScene {
 protected:
  // Builds the template and a piece hanging under a turned tower. Root scale 2 and piece scale 0.5
  // differ on purpose, so a test can tell which of them a copy ends up with, and the tower's 30°
  // yaw keeps world and local rotation apart.
  void SetUp() override {
    PieceScene::SetUp();
    debris = &scene.CreateTemplate("Debris");
    debris->transform().SetLocalScale(Vector3{2});
    debris->AddComponent<FracturableObject>();
    debris->AddComponent<EffectDestroyer>().lifeTime = 0.5f;
    for (const Vector3& at : {Vector3{0.3f, 0, 0}, Vector3{-0.3f, 0.2f, 0.1f}}) {
      engine::Object& f = scene.CreateTemplate("Fragment", &debris->transform());
      f.transform().SetLocalPosition(at);
      f.transform().SetLocalRotation(math::Euler(0, 15, 0));
      // PushOn() divides by this mass, so the two have to change together.
      f.AddComponent<Rigidbody>().SetMass(2);
      f.AddComponent<FracturePiece>();
    }
    engine::Object& off = scene.CreateTemplate("Off", &debris->transform());
    // An inactive object with a body, there to show that the explosion's list leaves it out.
    off.SetActive(false);
    off.AddComponent<Rigidbody>();

    tower = &scene.CreateObject("Tower");
    tower->transform().SetRotation(math::Euler(0, 30, 0));
    piece = &scene.CreateObject("Piece", &tower->transform());
    piece->transform().SetLocalPosition({0, -1.5f, 0});
    piece->transform().SetLocalRotation(math::Euler(90, 45, 0));
    piece->transform().SetLocalScale(Vector3{0.5f});
    smash = &piece->AddComponent<GyrelBase>();
    // This starts out as the template, but a swap repoints it at the copy it made, which is how
    // Copy() finds that copy.
    smash->fracturedVersion = debris;
  }

  // The copy the last swap made.
  engine::Object& Copy() const { return const_cast<engine::Object&>(*smash->fracturedVersion); }
  // The result is dereferenced unchecked, so pass only objects copied from a template that carries
  // a FracturableObject.
  FracturableObject& Explosion(engine::Object& copy) const {
    return *copy.GetComponent<FracturableObject>();
  }
  // What the explosion gives a body of mass 2 at `body` (an impulse: Δv = F / m).
  static Vector3 PushOn(const FracturableObject& e, const Vector3& root, const Vector3& body) {
    // The centre is the root's position plus the offset in world axes; the root's rotation plays
    // no part. With the default offset it lies 0.411 below the root.
    return engine::ExplosionForceAt(e.explosionForce, body, root + e.explosionCenter,
                                    FracturableObject::kExplosionRadius, e.extraUpwardForce) /
           2.0f;
  }

  engine::Object* debris = nullptr;
  engine::Object* tower = nullptr;
  engine::Object* piece = nullptr;
  GyrelBase* smash = nullptr;
};

TEST_F(DebrisTest, TheDefaultsAreTheAuthoredOnes) {
  // Nothing is attached to an object here, so these are the bare field initialisers.
  const FracturableObject e;
  EXPECT_FLOAT_EQ(e.explosionForce, 30);
  EXPECT_FLOAT_EQ(e.extraUpwardForce, 0);
  EXPECT_TRUE(Near(e.explosionCenter, {0, -0.411f, 0}, 0));
  EXPECT_FLOAT_EQ(FracturePiece{}.shrinkSpeed, 1);
  EXPECT_FLOAT_EQ(EffectDestroyer{}.lifeTime, 1);
}

TEST_F(DebrisTest, ADirectHitSwapsThePieceForExplodingDebrisThatTurnsWithTheTower) {
  // The world pose is taken before the swap, as the reference for where the debris must appear.
  const Vector3 at = piece->transform().position();
  const Quaternion turned = piece->transform().rotation();
  smash->BlowIntoPieces(tower->transform());

  // All of it at once, in the call, before any further frame.
  EXPECT_FALSE(piece->activeSelf());
  engine::Object& copy = Copy();
  // fracturedVersion must have moved on from the template, or the tests would be reading and
  // changing the authored debris.
  EXPECT_NE(&copy, debris);
  EXPECT_FALSE(copy.isTemplate());
  EXPECT_TRUE(copy.activeInHierarchy());
  EXPECT_EQ(copy.transform().parent(), &tower->transform());
  EXPECT_TRUE(Near(copy.transform().position(), at));
  EXPECT_TRUE(SameRotation(copy.transform().rotation(), turned));
  EXPECT_TRUE(Near(copy.transform().localScale(), Vector3{2}, 0));  // the template's own

  FracturableObject& e = Explosion(copy);
  ASSERT_EQ(e.rigidbodies.size(), 2u);  // not the switched-off one
  for (Rigidbody* body : e.rigidbodies) {
    // SetUp() gives the fragments no scale of their own, and no frame has run yet, so the 1.25 is
    // set during the swap itself. The shrink starts from there.
    EXPECT_TRUE(Near(body->transform().localScale(), Vector3{1.25f}, 0));
    const Vector3 v = body->velocity();
    EXPECT_TRUE(Near(v, PushOn(e, copy.transform().position(), body->transform().position())));
    // Outwards from the point below the root.
    EXPECT_GT(glm::dot(v, body->transform().position() - (at + e.explosionCenter)), 0);
  }

  // Turning the tower carries the debris with it.
  tower->transform().SetRotation(math::Euler(0, 80, 0));
  // The tower goes from 30° to 80°. Undoing the old yaw and applying the new one leaves a 50° turn
  // about the world's up axis, applied on the left of the recorded world rotation.
  EXPECT_TRUE(SameRotation(copy.transform().rotation(), math::Euler(0, 80, 0) *
                                                            math::Euler(0, -30, 0) * turned));
}

TEST_F(DebrisTest, ABlastCatchSwapsThePieceForDebrisThatStaysPut) {
  const Vector3 at = piece->transform().position();
  // Without a parent argument the copy becomes a root object, so the tower can no longer carry it.
  smash->BlowIntoPieces();
  engine::Object& copy = Copy();
  EXPECT_EQ(copy.transform().parent(), nullptr);
  EXPECT_TRUE(Near(copy.transform().position(), at));
  EXPECT_FALSE(piece->activeSelf());
  tower->transform().SetRotation(math::Euler(0, 80, 0));
  EXPECT_TRUE(Near(copy.transform().position(), at));
}

TEST_F(DebrisTest, ASecondSwapCopiesTheFirstCopyInWhateverStateItIs) {
  smash->BlowIntoPieces(tower->transform());
  engine::Object& first = Copy();
  Frames(3);
  // 60 instead of the authored 30 marks this copy, so its descendants can be told from copies of
  // the template.
  Explosion(first).explosionForce = 60;
  Rigidbody& moved = *Explosion(first).rigidbodies[0];
  moved.transform().SetLocalPosition({1, 1, 1});

  // The first swap switched the piece off; it is switched on again before it is smashed a second
  // time.
  piece->SetActive(true);
  smash->BlowIntoPieces();
  engine::Object& second = Copy();
  EXPECT_NE(&second, &first);
  EXPECT_FLOAT_EQ(Explosion(second).explosionForce, 60);
  // The copy's fragment was where the first copy's was, and that is its start now.
  EXPECT_TRUE(Near(Explosion(second).firstPositions[0], {1, 1, 1}, 0));
  // The parent comes from the call and not from the copied object: the first copy hung under the
  // tower, this one has no parent.
  EXPECT_EQ(second.transform().parent(), nullptr);
}

TEST_F(DebrisTest, ASwapAfterTheLastCopyHasGoneUsesTheAuthoredDebris) {
  smash->BlowIntoPieces(tower->transform());
  // The mark must not show up again below; a force of 30 there proves that the new copy was made
  // from the template.
  Explosion(Copy()).explosionForce = 60;
  Frames(40);  // 0.67 s: the copy's 0.5 s lifetime is over
  // The copy keeps the template's name, so this path finds it for as long as it lives.
  EXPECT_EQ(scene.Find("Tower/Debris"), nullptr);

  piece->SetActive(true);
  smash->BlowIntoPieces(tower->transform());
  engine::Object& fresh = Copy();
  EXPECT_EQ(scene.Find("Tower/Debris"), &fresh);
  EXPECT_FLOAT_EQ(Explosion(fresh).explosionForce, 30);
  EXPECT_FALSE(piece->activeSelf());
}

TEST_F(DebrisTest, ReactivatedDebrisReturnsToItsStartAndExplodesAgain) {
  smash->BlowIntoPieces(tower->transform());
  engine::Object& copy = Copy();
  FracturableObject& e = Explosion(copy);
  // Copied by value, so that the comparison below does not depend on what reactivation does to the
  // component's own list.
  const std::vector<Vector3> starts = e.firstPositions;
  Rigidbody& body = *e.rigidbodies[1];
  Frames(5);
  body.transform().SetLocalPosition({4, 4, 4});
  body.transform().SetLocalRotation(math::Euler(10, 20, 30));
  body.SetVelocity({0, -7, 0});
  body.SetAngularVelocity({1, 2, 3});

  // Switching the object off and on is what triggers the return and the new explosion; no frame
  // runs in between.
  copy.SetActive(false);
  copy.SetActive(true);
  EXPECT_TRUE(Near(body.transform().localPosition(), starts[1], 0));
  // 15° is the yaw that SetUp() gave the fragment.
  EXPECT_TRUE(SameRotation(body.transform().localRotation(), math::Euler(0, 15, 0)));
  // The fall is replaced by the push alone; the spin is left alone.
  EXPECT_TRUE(Near(body.velocity(),
                   PushOn(e, copy.transform().position(), body.transform().position())));
  EXPECT_TRUE(Near(body.angularVelocity(), {1, 2, 3}));
  // Five frames at shrink speed 1 had brought the scale down to about 1.149, so reactivation also
  // restarts the shrink from 1.25.
  EXPECT_TRUE(Near(body.transform().localScale(), Vector3{1.25f}, 0));
}

TEST_F(DebrisTest, DebrisWithoutActiveBodiesHasNothingToExplode) {
  engine::Object& bare = scene.CreateTemplate("Bare");
  bare.AddComponent<FracturableObject>();
  engine::Object& off = scene.CreateTemplate("Off", &bare.transform());
  // The only body sits on an inactive child, so the three parallel lists must all stay empty.
  off.SetActive(false);
  off.AddComponent<Rigidbody>();
  engine::Object& copy = scene.Instantiate(bare);
  const FracturableObject& e = *copy.GetComponent<FracturableObject>();
  EXPECT_TRUE(e.rigidbodies.empty());
  EXPECT_TRUE(e.firstPositions.empty());
  EXPECT_TRUE(e.firstRotations.empty());
  // Reactivation runs the reset and the explosion again, this time over empty lists.
  copy.SetActive(false);
  copy.SetActive(true);
  Frames(3);
}

TEST_F(DebrisTest, FragmentsShrinkGeometricallyInScaledTime) {
  smash->BlowIntoPieces(tower->transform());
  // Two children share this name. Either will do, as both shrink at the same rate.
  engine::Object& fragment = *Copy().Find("Fragment");
  // One frame of 0.1 s at shrink speed 1 keeps 90 % of the scale.
  Frame(0.1f);
  // 1.25 × 0.9 = 1.125, and the next frame gives 1.125 × 0.9 = 1.0125. Each step is a share of the
  // current scale, not a fixed amount.
  EXPECT_TRUE(Near(fragment.transform().localScale(), Vector3{1.125f}));
  Frame(0.1f);
  EXPECT_TRUE(Near(fragment.transform().localScale(), Vector3{1.0125f}));

  scene.time().SetTimeScale(0);
  Frames(30, 0.1f);
  EXPECT_TRUE(Near(fragment.transform().localScale(), Vector3{1.0125f}));
  // Two frames of 0.1 s came off the 0.5 s lifetime; the 30 paused frames took nothing more.
  EXPECT_FLOAT_EQ(Copy().GetComponent<EffectDestroyer>()->remainingLife, 0.3f);
}

TEST_F(DebrisTest, AFractionOfOneOrMoreReachesTheTinyScaleInOneFrame) {
  engine::Object& f = scene.CreateObject("Fragment");
  // 20 × 0.1 s asks for a fraction of 2, which would turn the scale to -1 times itself if it were
  // applied as it stands.
  f.AddComponent<FracturePiece>().shrinkSpeed = 20;
  Frame(0.1f);
  // The smallest positive float: the scale must stop just above zero, neither reaching it nor
  // going negative.
  const float tiny = std::numeric_limits<float>::denorm_min();
  EXPECT_EQ(f.transform().localScale(), Vector3{tiny});
  // A second frame shows that the tiny scale is a resting point.
  Frame(0.1f);
  EXPECT_EQ(f.transform().localScale(), Vector3{tiny});
}

TEST_F(DebrisTest, AShrinkSpeedOfZeroKeepsTheAuthoredScaleAndANegativeOneNeverShrinks) {
  struct Case { float speed; Vector3 scale; };
  for (const Case& c : {Case{0, {0.7f, 0.8f, 0.9f}}, Case{-3, Vector3{1.25f}}}) {
    engine::Object& f = scene.CreateObject("Fragment");
    f.transform().SetLocalScale({0.7f, 0.8f, 0.9f});
    auto p = std::make_unique<FracturePiece>();
    // The speed is set before attaching because it decides the starting scale: 0 leaves the
    // authored scale alone, while -3 still gets the 1.25 start and then stays there.
    p->shrinkSpeed = c.speed;
    f.AttachComponent(std::move(p));
    Frames(60);
    EXPECT_TRUE(Near(f.transform().localScale(), c.scale, 0)) << c.speed;
  }
}

TEST_F(DebrisTest, AFragmentNotesTheApplicationQuitting) {
  engine::Object& f = scene.CreateObject("Fragment");
  auto& p = f.AddComponent<FracturePiece>();
  EXPECT_FALSE(p.isQuitting);
  scene.SendApplicationQuit();
  EXPECT_TRUE(p.isQuitting);
}

// In a running physics world the fragments fly outwards from the first step:
// the root's explosion, which runs before the fragments' bodies join the
// world, is not lost when they join.
TEST_F(DebrisTest, InARunningWorldTheFragmentsFlyApartFromTheFirstStep) {
  engine::PhysicsWorld world;
  // Without gravity the push is the only thing that moves a fragment, so its path over one step
  // can be predicted.
  world.SetGravity(Vector3{0});
  // The world has to be in place before the swap, since the fragments' bodies join it while the
  // copy is being made.
  scene.SetService<engine::PhysicsWorld>(&world);
  loop.SetPhysics(&world);

  smash->BlowIntoPieces(tower->transform());
  FracturableObject& e = Explosion(Copy());
  std::vector<Vector3> before, pushes;
  for (Rigidbody* body : e.rigidbodies) {
    EXPECT_TRUE(body->inWorld());
    before.push_back(body->transform().position());
    // Read after the bodies have joined, so a push lost on joining would show up as a velocity of
    // zero.
    pushes.push_back(body->velocity());
  }
  Frame(0.02f);
  for (size_t i = 0; i < e.rigidbodies.size(); ++i) {
    const Vector3 moved = e.rigidbodies[i]->transform().position() - before[i];
    // Distance is velocity times the 0.02 s step. The looser tolerance leaves room for the solver.
    EXPECT_TRUE(Near(moved, pushes[i] * 0.02f, 1e-3f)) << i;
  }
  // The world is a local and dies before the fixture's scene, so the scene is emptied here while
  // the world still exists.
  scene.SetService<engine::PhysicsWorld>(nullptr);
  scene.Clear();
}

// The tests put one effect at a time into an otherwise empty scene and follow it by name, which
// lets Alive() be asked after the object and its component have been destroyed.
class EffectDestroyerTest : public PieceScene {
 protected:
  // An effect with a child, living `life` scaled seconds.
  EffectDestroyer& Effect(float life) {
    engine::Object& e = scene.CreateObject("Effect");
    scene.CreateObject("Spark", &e.transform());
    auto d = std::make_unique<EffectDestroyer>();
    // The lifetime is set before attaching, because remainingLife is filled from it on activation.
    d->lifeTime = life;
    return static_cast<EffectDestroyer&>(e.AttachComponent(std::move(d)));
  }
  bool Alive() const { return scene.Find("Effect") != nullptr; }
};

TEST_F(EffectDestroyerTest, DestroysItsObjectAndChildrenWhenTheLifetimeIsUsedUp) {
  Effect(0.5f);
  // 0.125 has an exact binary form, so four frames add up to exactly 0.5 and the test hits the
  // boundary: 0.125 is left after three, zero after the fourth.
  Frames(3, 0.125f);
  EXPECT_TRUE(Alive());
  Frame(0.125f);
  EXPECT_FALSE(Alive());
  // A count of zero shows that the child went too.
  EXPECT_EQ(scene.objectCount(), 0u);
}

TEST_F(EffectDestroyerTest, ALifetimeOfZeroOrLessEndsAtTheFirstFrame) {
  for (float life : {0.0f, -1.0f}) {
    Effect(life);
    // Attaching alone must not destroy the object, even with no lifetime left; that waits for the
    // frame.
    EXPECT_TRUE(Alive());
    Frame();
    EXPECT_FALSE(Alive()) << life;
  }
}

TEST_F(EffectDestroyerTest, ReactivationRestartsTheCount) {
  EffectDestroyer& d = Effect(0.5f);
  Frames(3, 0.125f);
  d.gameObject().SetActive(false);
  // 0.125 s was left. If the count merely resumed, the first of the next three frames would end
  // the effect.
  d.gameObject().SetActive(true);
  EXPECT_FLOAT_EQ(d.remainingLife, 0.5f);
  Frames(3, 0.125f);
  EXPECT_TRUE(Alive());
  Frame(0.125f);
  EXPECT_FALSE(Alive());
}

TEST_F(EffectDestroyerTest, NothingCountsDownWhileTheGameIsPaused) {
  EffectDestroyer& d = Effect(0.5f);
  scene.time().SetTimeScale(0);
  // 120 frames are 2 s of real time, four times the lifetime.
  Frames(120);
  EXPECT_TRUE(Alive());
  EXPECT_FLOAT_EQ(d.remainingLife, 0.5f);
}

TEST(RegisterPieceComponents, KnowsEveryCameraAndPieceType) {
  engine::ComponentRegistry registry;
  RegisterPieceComponents(registry);
  for (const char* name :
       {"Camera", "CameraController", "CameraShaker", "Obstacle", "RotatingComponent",
        "DirectionalRotating", "BoomerangRotatingComponent", "DirectionalBoomerang", "GyrelBase",
        "FracturableObject", "FracturePiece", "EffectDestroyer"}) {
    const auto made = registry.Make(name);
    // An assertion that stops the test, because the next line dereferences the pointer.
    ASSERT_NE(made, nullptr) << name;
    EXPECT_STREQ(made->TypeName(), name);
  }
}

}  // namespace
}  // namespace gyrel::testing
