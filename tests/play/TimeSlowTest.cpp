// The time-scale controller in the running game, with the let-go smoothing as
// the game plays it: a let-go request settles at its own target (the let-go
// scale after the finger lifts, a near-freeze before the first touch), a
// pause holds the scale at exactly 0, and without a request the scale
// recovers towards 1 at twice the rate. The numbers are worked out by hand
// for 60 frames a second (u = 1/60, lerpSpeed 2): towards a request each
// frame keeps 29/30 of the distance, the recovery keeps 14/15.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PlaySupport.h"

using namespace gyrel;
using namespace gyrel::play;

namespace {

constexpr float kNoScale = std::numeric_limits<float>::quiet_NaN();

struct Case {
  const char* name;
  bool letGo = true;
  float frameTime = 1.0f / 60.0f;
  /// Counts from the game's very first frame (the start step's request).
  bool fromTheStart = false;
  /// Runs after the start (and the finger's first touch) and before `s0` is set.
  std::function<void(Game&)> prepare{};
  /// The scale set just before the first counted frame (NaN: leave it).
  float s0 = kNoScale;
  /// A request made just before the first counted frame.
  std::function<void(Game&)> request{};
  /// The thumb's input on the first counted frame.
  std::function<void(engine::Input&)> firstInput{};
  /// The scale after n counted frames, by hand.
  std::vector<std::pair<int, double>> expect{};
};

/// The finger goes up (the game starts each case with it held down).
void LiftFinger(Game& game) {
  game.Frame(Release(500, 700));
  game.Frames(3);
  ASSERT_TRUE(game.timeSlow().timeSlowActive());
}

}  // namespace

TEST(TimeSlow, TheScaleMovesAsWorkedOutByHand) {
  const Case cases[] = {
      // 0.01 + 0.99 × (29/30)^n
      {.name = "the start request nears a freeze",
       .fromTheStart = true,
       .expect = {{1, 0.967}, {2, 0.9351}, {30, 0.368045}, {600, 0.01}}},
      // 0.25 + 0.75 × (29/30)^n
      {.name = "lifting the finger settles at the let-go scale",
       .s0 = 1,
       .firstInput = Release(500, 700),
       .expect = {{1, 0.975}, {2, 0.950833}, {30, 0.521246}, {600, 0.25}}},
      // 1 − 0.6 × (14/15)^n
      {.name = "touching again recovers at twice the rate",
       .prepare = LiftFinger,
       .s0 = 0.4f,
       .firstInput = Press(500, 700),
       .expect = {{1, 0.44}, {2, 0.477333}, {30, 0.924272}, {600, 1}}},
      {.name = "a pause during let-go holds exactly 0",
       .prepare = LiftFinger,
       .request = [](Game& g) { g.controller().Pause(); },
       .expect = {{1, 0}, {2, 0}, {30, 0}, {600, 0}}},
      // 0.2 + 0.8 × (29/30)^n
      {.name = "the death's slow motion",
       .s0 = 1,
       .request = [](Game& g) { g.timeSlow().SlowDownTimeFor(10000, 0.2f); },
       .expect = {{1, 0.973333}, {30, 0.489329}, {600, 0.2}}},
      // 0.1 + 0.15 × (29/30)^n while the 0.3 s last (18 frames).
      {.name = "a blast during let-go moves towards the blast's depth",
       .prepare = LiftFinger,
       .s0 = 0.25f,
       .request = [](Game& g) { g.timeSlow().SlowDownTimeFor(); },
       .expect = {{1, 0.245}, {17, 0.184294}}},
      // 1 − 0.5 × (14/15)^n
      {.name = "a timed slow-down of length 0 starts nothing",
       .s0 = 0.5f,
       .request = [](Game& g) { g.timeSlow().SlowDownTimeFor(0, 0.05f); },
       .expect = {{1, 0.533333}, {2, 0.564444}}},
      // 0.5 − 0.5 × (29/30)^n
      {.name = "at time scale 0 the smoothing still runs on real time",
       .s0 = 0,
       .request = [](Game& g) { g.timeSlow().SlowDownTimeFor(1, 0.5f); },
       .expect = {{1, 0.016667}, {2, 0.032778}, {30, 0.319169}}},
      {.name = "without let-go mode a let-go request changes nothing",
       .letGo = false,
       .s0 = 0.5f,
       .request = [](Game& g) { g.timeSlow().SlowTime(); },
       .expect = {{1, 0.533333}, {2, 0.564444}}},
      {.name = "without let-go mode a pause holds exactly 0",
       .letGo = false,
       .request = [](Game& g) { g.controller().Pause(); },
       .expect = {{1, 0}, {600, 0}}},
      // u × lerpSpeed = 1.2: the fraction is clamped to 1.
      {.name = "a very long frame jumps to the let-go scale",
       .frameTime = 0.6f,
       .s0 = 1,
       .firstInput = Release(500, 700),
       .expect = {{1, 0.25}, {2, 0.25}}},
      {.name = "a very long frame jumps to a timed target",
       .frameTime = 0.6f,
       .s0 = 1,
       .request = [](Game& g) { g.timeSlow().SlowDownTimeFor(10, 0.3f); },
       .expect = {{1, 0.3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameOptions options = TowerGame(1, c.letGo);
    options.frameTime = c.frameTime;
    Game game(options);
    // The ball bounces on a wall all along: no requests of its own.
    game.Start();
    Arrange(game, {Under::Wall});
    int counted = 1;
    if (!c.fromTheStart) {
      // A touch ends the start request; the finger stays down.
      game.Frames(5);
      game.Frame(Press(500, 700));
      ASSERT_FALSE(game.timeSlow().timeSlowActive());
      if (c.prepare) c.prepare(game);
      if (!std::isnan(c.s0)) game.time().SetTimeScale(c.s0);
      if (c.request) c.request(game);
      game.Frame(c.firstInput);
    }
    for (const auto& [n, scale] : c.expect) {
      game.Frames(n - counted);
      counted = n;
      EXPECT_NEAR(game.time().timeScale(), scale, 1e-5) << "after " << n;
      if (scale == 0) {
        EXPECT_EQ(game.time().timeScale(), 0.0f) << "after " << n;
      }
    }
    EXPECT_TRUE(game.ball().IsGamePlaying());
  }
}

TEST(TimeSlow, WhilePausedEveryRequestIsIgnoredAndASecondBlastRestartsTheTimer) {
  Game game(TowerGame(1, true));
  game.Start();
  Arrange(game, {Under::Wall});
  game.Frames(5);
  TimeSlow& ts = game.timeSlow();

  // A second blast during the first one's slow-down starts its 0.3 s again.
  ts.SlowDownTimeFor();
  game.Frames(10);
  EXPECT_NEAR(ts.slowTimer(), ts.duration - 10 * game.time().unscaledDeltaTime(), 1e-5f);
  ts.SlowDownTimeFor();
  EXPECT_FLOAT_EQ(ts.slowTimer(), ts.duration);

  game.controller().Pause();
  // The pause normalised first: no timer runs while paused.
  EXPECT_EQ(ts.slowTimer(), 0.0f);
  struct Request {
    const char* name;
    std::function<void()> make;
  };
  const Request requests[] = {
      {"SlowTime(scale)", [&] { ts.SlowTime(0.5f); }},
      {"SlowTime()", [&] { ts.SlowTime(); }},
      {"SlowDownTimeFor()", [&] { ts.SlowDownTimeFor(); }},
      {"SlowDownTimeFor(dur, scale)", [&] { ts.SlowDownTimeFor(5, 0.3f); }},
      {"NormalizeTime()", [&] { ts.NormalizeTime(); }},
  };
  for (const Request& r : requests) {
    SCOPED_TRACE(r.name);
    const bool active = ts.timeSlowActive();
    const float target = ts.targetTimeScale();
    const float timer = ts.slowTimer();
    r.make();
    game.Frames(3);
    EXPECT_EQ(ts.timeSlowActive(), active);
    EXPECT_EQ(ts.targetTimeScale(), target);
    EXPECT_EQ(ts.slowTimer(), timer);
    EXPECT_EQ(game.time().timeScale(), 0.0f);
  }
  EXPECT_FALSE(ts.timeSlowActive());
  EXPECT_EQ(ts.slowTimer(), 0.0f);
}

TEST(TimeSlow, ABlastWithTheFingerUpHandsTheGameBackToTheLetGoScale) {
  struct Case {
    const char* name;
    std::vector<Under> kinds;
  };
  // Each ends on a wall, where the ball bounces on and asks for nothing more.
  const Case cases[] = {
      {"a boost blasts through the tiers under it", {Under::Boost, Under::Obstacle, Under::Wall, Under::Wall}},
      {"a smash in super speed", {Under::Gap, Under::Gap, Under::Gap, Under::Breakable, Under::Wall, Under::Wall}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game(TowerGame(8, true));
    game.Start();
    Arrange(game, c.kinds);
    game.Frames(5);
    // One tap: the start's near-freeze ends, and the finger stays up.
    game.Frame(Press(500, 700));
    game.Frame(Release(500, 700));
    TimeSlow& ts = game.timeSlow();
    ASSERT_TRUE(ts.timeSlowActive());
    // Until the ball lands on the wall after its blasts, noting how slow it got.
    float lowest = 1;
    for (int i = 0; i < 2400 && game.Events("bounce").empty(); ++i) {
      game.Frame();
      lowest = std::min(lowest, game.time().timeScale());
    }
    ASSERT_FALSE(game.Events("blast").empty());
    ASSERT_FALSE(game.Events("bounce").empty());
    // Every blast is over; 5 real seconds later the let-go slow motion rules again.
    game.Frames(300);
    EXPECT_LT(lowest, ts.letGoTimeScale) << "the blast's slow-down was in force";
    EXPECT_TRUE(ts.timeSlowActive());
    EXPECT_EQ(ts.targetTimeScale(), ts.letGoTimeScale);
    EXPECT_NEAR(game.time().timeScale(), ts.letGoTimeScale, 1e-3);
    EXPECT_TRUE(game.ball().IsGamePlaying());
  }
}
