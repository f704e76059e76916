// The particle simulation: how many particles emitters make and for how long
// they live, their colours, freezing while the game is paused, and that
// drawing effects never draws on the game's shared random sequence.

#include <gtest/gtest.h>

#include <cmath>

#include "EffectsScene.h"
#include "engine/core/Random.h"
#include "engine/render/EffectsRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/ParticleSimulation.h"

using engine::Color;
using engine::ParticleEmitter;
using engine::ParticleSimulation;
using engine::Vector3;

namespace {

// Steps a ParticleSimulation over emitters by hand and counts or inspects the particles they hold.
// Emit and Play only ask for particles; they appear in the next Step, at its end, with age 0,
// which is why many tests take one tiny step before measuring. Two tests go through
// EffectsRenderer instead, which steps the emitters collected for the frame and builds their
// vertices. The frame loop is run only where the game's time scale matters.
class ParticleSimulationTest : public effects_test::EffectsScene {
 protected:
  // A long life and no rate keep the count fixed unless a test asks for particles, so the totals
  // below are plain sums.
  ParticleEmitter& Emitter(const char* name = "Effect") {
    ParticleEmitter& e = scene.CreateObject(name).AddComponent<ParticleEmitter>();
    e.startLifetime = 10;
    e.rate = 0;
    return e;
  }
  // Splits the time evenly: 1 s in 60 steps gives 1/60 s a step. Emission that lost the fraction
  // of a particle left over from a step would come out short in the totals.
  void Step(ParticleEmitter& e, float seconds, int steps) {
    for (int i = 0; i < steps; ++i) sim.Step(e, seconds / static_cast<float>(steps));
  }
  ParticleSimulation sim;
};

TEST_F(ParticleSimulationTest, RateTimesMultiplierWhilePlayingAndBurstsAlways) {
  ParticleEmitter& e = Emitter();
  e.rate = 20;
  e.rateMultiplier = 2;
  Step(e, 1, 60);
  EXPECT_TRUE(e.particles().empty()) << "a stopped emitter makes nothing from its rate";

  e.Play();
  Step(e, 1, 60);
  EXPECT_NEAR(static_cast<double>(e.particles().size()), 40.0, 1.0) << "20 a second × 2 for one second";

  e.Stop();
  e.Emit(5);
  Step(e, 0.5f, 30);
  // The 40 from the rate are still alive, as they live 10 s, and the burst adds 5. The tolerance
  // of 1 allows for a particle falling just before or after a step boundary.
  EXPECT_NEAR(static_cast<double>(e.particles().size()), 45.0, 1.0) << "a burst comes even while stopped";
}

TEST_F(ParticleSimulationTest, BurstFiresOncePerStartAndDurationStopsTheEmitter) {
  ParticleEmitter& e = Emitter();
  e.burst = 7;
  e.Play();
  e.Play();  // the ball plays its effects again on every change of the multiplier
  sim.Step(e, 0.01f);
  // The second Play finds the emitter already playing and must not arm the burst again, or there
  // would be 14 here.
  EXPECT_EQ(e.particles().size(), 7u);

  e.Stop();
  e.Play();
  sim.Step(e, 0.01f);
  EXPECT_EQ(e.particles().size(), 14u) << "a new start fires the burst again";

  ParticleEmitter& timed = Emitter("Timed");
  timed.rate = 100;
  timed.duration = 0.5f;
  timed.Play();
  // Runs for twice the duration: 100 a second for 0.5 s makes 50, and the second half must add
  // none.
  Step(timed, 1, 100);
  EXPECT_FALSE(timed.isPlaying());
  EXPECT_NEAR(static_cast<double>(timed.particles().size()), 50.0, 1.0) << "emits for its duration only";
}

TEST_F(ParticleSimulationTest, ParticlesLiveTheirLifetimeAndNoMoreThanTheCap) {
  ParticleEmitter& e = Emitter();
  e.startLifetime = 0.5f;
  e.Emit(10);
  sim.Step(e, 0.01f);  // made at the end of this step, aged nothing yet
  Step(e, 0.48f, 24);
  EXPECT_EQ(e.particles().size(), 10u);
  for (const auto& p : e.particles()) EXPECT_NEAR(p.age, 0.48f, 1e-4f);
  // Brings the age from 0.48 s to 0.52 s, past the lifetime of 0.5 s.
  Step(e, 0.04f, 2);
  EXPECT_TRUE(e.particles().empty());

  ParticleEmitter& capped = Emitter("Capped");
  capped.maxParticles = 16;
  capped.Emit(100);
  sim.Step(capped, 0.01f);
  EXPECT_EQ(capped.particles().size(), 16u);
}

TEST_F(ParticleSimulationTest, StartColourLiesBetweenTheTwoColoursAndFadesOverLifetime) {
  ParticleEmitter& e = Emitter();
  e.startLifetime = 1;
  e.startColorMin = {1, 0, 0, 1};  // red
  e.startColorMax = {0, 0, 1, 1};  // blue
  e.Emit(200);
  sim.Step(e, 0.01f);
  // Both start at the opposite end of the range, so the first particle already moves them. The two
  // limits further down show that the mix is spread along the line and not stuck at one colour.
  float lowest = 1, highest = 0;
  for (const auto& p : e.particles()) {
    EXPECT_NEAR(p.startColor.r + p.startColor.b, 1.0f, 1e-5f) << "on the line from red to blue";
    EXPECT_EQ(p.startColor.g, 0.0f);
    lowest = std::min(lowest, p.startColor.r);
    highest = std::max(highest, p.startColor.r);
  }
  EXPECT_LT(lowest, 0.1f);
  EXPECT_GT(highest, 0.9f);

  // Colour over lifetime multiplies the start colour.
  ParticleEmitter& g = Emitter("Graded");
  g.startLifetime = 1;
  // Equal ends take the random choice out of the start colour, so the result can be worked out
  // exactly.
  g.startColorMin = g.startColorMax = {1, 0.5f, 1, 1};
  g.colorOverLifetime = engine::ColorGradient::Even({{1, 0, 0, 1}, {0, 0, 1, 0}});
  g.Emit(1);
  sim.Step(g, 0.01f);
  // Ages the particle to half its life. The gradient is then (0.5, 0, 0.5, 0.5), and times the
  // start colour (1, 0.5, 1, 1) it gives (0.5, 0, 0.5, 0.5).
  sim.Step(g, 0.5f);
  const Color c = ParticleSimulation::ColorOf(g, g.particles().at(0));
  EXPECT_NEAR(c.r, 0.5f, 1e-4f);
  EXPECT_NEAR(c.g, 0.0f, 1e-4f);
  EXPECT_NEAR(c.b, 0.5f, 1e-4f);
  EXPECT_NEAR(c.a, 0.5f, 1e-4f);
}

TEST_F(ParticleSimulationTest, DirectionsStayInsideTheSpreadAndGravityPullsDown) {
  ParticleEmitter& e = Emitter();
  e.startSpeed = 2;
  e.direction = {0, 1, 0};
  e.spread = 30;
  e.Emit(200);
  sim.Step(e, 1e-4f);
  for (const auto& p : e.particles()) {
    const float cosine = glm::dot(glm::normalize(p.velocity), Vector3{0, 1, 0});
    // The spread is measured from the axis to the edge: no particle leans more than 30 degrees, so
    // the cosine stays at or above about 0.866.
    EXPECT_GE(cosine, std::cos(30 * engine::math::kDegToRad) - 1e-4f);
    EXPECT_NEAR(glm::length(p.velocity), 2.0f, 1e-3f);
  }

  ParticleEmitter& thrown = Emitter("Thrown");
  thrown.startSpeed = 2;
  thrown.gravity = 10;
  thrown.Emit(1);
  sim.Step(thrown, 1e-4f);
  // Steps of 1 ms keep the error small: even a plain Euler step would be off by about 10 × 0.4 ×
  // 0.001 / 2 = 0.002 m, within the 0.01 allowed. With 40 steps it could be 0.02.
  Step(thrown, 0.4f, 400);
  // Up at 2 m/s against 10 m/s²: the top (0.2 m) is reached at 0.2 s and the
  // particle is back at its start height at 0.4 s, falling at 2 m/s.
  EXPECT_NEAR(thrown.particles().at(0).position.y, 0.0f, 0.01f);
  EXPECT_NEAR(thrown.particles().at(0).velocity.y, -2.0f, 0.01f);
}

TEST_F(ParticleSimulationTest, DeactivatingClearsAndShowingAgainRestartsAPlayOnAwakeEffect) {
  engine::Object& o = scene.CreateObject("Explosion");
  // Hidden before the emitter is added, so that its fields are set by the time showing the object
  // starts it.
  o.SetActive(false);
  auto& e = o.AddComponent<ParticleEmitter>();
  e.playOnAwake = true;
  e.burst = 12;
  e.rate = 0;
  e.startLifetime = 5;
  o.SetActive(true);
  sim.Step(e, 0.01f);
  EXPECT_EQ(e.particles().size(), 12u);

  // Restarting an effect: hide it, move it, show it.
  o.SetActive(false);
  // No step has run since the object was hidden, so hiding itself must clear the particles.
  EXPECT_TRUE(e.particles().empty());
  o.transform().SetPosition({3, 0, 0});
  o.SetActive(true);
  sim.Step(e, 0.01f);
  ASSERT_EQ(e.particles().size(), 12u);
  for (const auto& p : e.particles()) EXPECT_NEAR(p.position.x, 3.0f, 1e-4f);
}

// The renderer moves effects on by the scaled frame time, as the window run
// hands it: at time scale 0 nothing is made, ages or moves.
TEST_F(ParticleSimulationTest, EffectsFreezeAtTimeScaleZero) {
  engine::EffectsRenderer fx;
  ParticleEmitter& e = Emitter();
  e.rate = 30;
  e.startSpeed = 1;
  e.Play();
  // RunFrame comes first because it sets the scaled delta time that Advance reads. Advance is
  // given only a time, so the emitter has to be collected before it.
  const auto frame = [&] {
    loop.RunFrame(kFrame);
    fx.BeginFrame();
    fx.Collect(e);
    fx.Advance(scene.time().deltaTime());
    fx.Build(View());
  };
  for (int i = 0; i < 30; ++i) frame();
  const size_t count = e.particles().size();
  ASSERT_GT(count, 10u);
  // A copy, since the emitter's own particle changes in later frames.
  const engine::Particle first = e.particles().front();

  scene.time().SetTimeScale(0);
  for (int i = 0; i < 60; ++i) frame();
  EXPECT_EQ(e.particles().size(), count);
  EXPECT_EQ(e.particles().front().age, first.age);
  EXPECT_EQ(e.particles().front().position, first.position);
  EXPECT_EQ(fx.vertices().size(), 4 * count) << "still drawn while frozen";

  scene.time().SetTimeScale(1);
  frame();
  EXPECT_GT(e.particles().front().age, first.age);
}

TEST_F(ParticleSimulationTest, DrawingLeavesTheSharedRandomSequenceAloneAndRepeatsItself) {
  engine::Random reference;
  reference.Seed(7);
  scene.random().Seed(7);

  const auto run = [&](ParticleSimulation& s) {
    ParticleEmitter& e = Emitter();
    e.rate = 200;
    e.spread = 180;
    e.startSpeed = 3;
    e.variation = 0.5f;
    e.randomAngle = true;
    e.Play();
    for (int i = 0; i < 60; ++i) s.Step(e, kFrame);
    // The lambda returns by value, so the caller gets a snapshot of the particles and not a view
    // into the emitter.
    return e.particles();
  };
  ParticleSimulation a, b;
  const std::vector<engine::Particle> first = run(a);
  const std::vector<engine::Particle> second = run(b);
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].velocity, second[i].velocity) << i;
    EXPECT_EQ(first[i].angle, second[i].angle) << i;
  }
  // Both generators had the same seed. A single draw from the scene's one during the runs would
  // shift its sequence, and these values would no longer match.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(scene.random().Value(), reference.Value()) << "draw " << i;
}

TEST_F(ParticleSimulationTest, FlatSplashesLieOnTheTowerAndTurnWithIt) {
  engine::Object& tower = scene.CreateObject("Tower");
  ParticleEmitter& splash = Emitter("Splash");
  // The splash is not a child of the tower, so only this link can carry the splat round with it.
  splash.simulationSpace = &tower.transform();
  splash.align = ParticleEmitter::Align::Flat;
  splash.startSize = 0.2f;
  splash.transform().SetPosition({-0.47f, 0.5f, 0});
  splash.Emit(1);

  engine::EffectsRenderer fx;
  const auto centre = [&] {
    fx.BeginFrame();
    fx.Collect(splash);
    fx.Advance(kFrame);
    fx.Build(View());
    // An ASSERT returns without a value and would not compile in a lambda that returns one, so
    // this is an EXPECT.
    EXPECT_EQ(fx.vertices().size(), 4u);
    Vector3 c{0};
    for (const auto& v : fx.vertices()) {
      EXPECT_NEAR(v.position.y, 0.5f, 1e-4f) << "a flat splat";
      c += v.position * 0.25f;
    }
    return c;
  };
  EXPECT_TRUE(glm::length(centre() - Vector3{-0.47f, 0.5f, 0}) < 1e-4f);
  // A drag turns the tower a quarter turn: the splat goes round with it.
  tower.transform().Rotate(engine::math::kUp, 90);
  const Vector3 turned = centre();
  EXPECT_NEAR(glm::length(Vector3{turned.x, 0, turned.z}), 0.47f, 1e-4f);
  // A quarter turn takes the splat from x = -0.47 to x = 0 at the same distance from the axis;
  // which side it lands on is not checked.
  EXPECT_NEAR(turned.x, 0.0f, 1e-4f);
}

}  // namespace
