// Delayed calls, repeating calls and routines run in scaled time.
#include <gtest/gtest.h>

#include "engine/app/FrameLoop.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"

using namespace engine;

namespace {
// An empty component, needed because delayed calls and routines belong to a host.
class Host : public ComponentT<Host> {
 public:
  static constexpr const char* kTypeName = "Host";
};
struct SchedulerFixture : ::testing::Test {
  Scene scene;
  MainThreadQueue queue;
  FrameLoop loop{scene, queue};
  // Created from scene, so it must be declared after it.
  Host& host = scene.CreateObject("host").AddComponent<Host>();
  void Frames(int n, float dt = 0.01f) {
    for (int i = 0; i < n; ++i) loop.RunFrame(dt);
  }
};
}  // namespace

TEST_F(SchedulerFixture, DelayedCallWaitsScaledTimeAndStandsStillAtZero) {
  int calls = 0;
  host.Invoke("AllowTrigger", 0.1f, [&] { ++calls; });
  EXPECT_TRUE(host.IsInvoking("AllowTrigger"));
  scene.time().SetTimeScale(0);
  Frames(100);
  EXPECT_EQ(calls, 0);
  scene.time().SetTimeScale(0.5f);
  // At half speed each 0.01 s frame adds 0.005 s, so 19 frames stop just short of the 0.1 s delay.
  // The next two reach 0.105 s, which leaves room for rounding at the exact limit.
  Frames(19);  // 0.095 s of scaled time
  EXPECT_EQ(calls, 0);
  Frames(2);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(host.IsInvoking("AllowTrigger"));
  Frames(50);
  EXPECT_EQ(calls, 1);
}

TEST_F(SchedulerFixture, CancelRepeatAndRoutines) {
  int a = 0, repeats = 0, routineSteps = 0;
  host.Invoke("a", 0.05f, [&] { ++a; });
  host.CancelInvoke("a");
  host.InvokeRepeating("r", 0.0f, 0.1f, [&] { ++repeats; });
  // A routine goes on while it returns true. The third step returns false, so the count stays at 3
  // however many frames follow.
  scene.scheduler().StartRoutine(host, [&](float) { return ++routineSteps < 3; });
  Frames(50);  // 0.5 s
  EXPECT_EQ(a, 0);
  // Calls fall at 0, 0.1, 0.2, 0.3 and 0.4 s; rounding decides whether the one at 0.5 s still
  // fits.
  EXPECT_GE(repeats, 5);
  EXPECT_LE(repeats, 6);
  EXPECT_EQ(routineSteps, 3);
  EXPECT_EQ(scene.scheduler().RoutineCount(host), 0);

  // A routine stops when its host's object goes inactive.
  int waited = 0;
  scene.scheduler().StartRoutine(host, WaitThen(0.2f, [&] { ++waited; }));
  host.gameObject().SetActive(false);
  // 0.4 s is twice the routine's wait, so it would have run had its host stayed active.
  Frames(40);
  EXPECT_EQ(waited, 0);
}

TEST_F(SchedulerFixture, CallsScheduledFromACallbackWaitForTheNextFrame) {
  int outer = 0, inner = 0;
  host.Invoke("outer", 0.0f, [&] {
    ++outer;
    host.Invoke("inner", 0.0f, [&] { ++inner; });
  });
  Frames(2);
  EXPECT_EQ(outer, 1);
  EXPECT_EQ(inner, 0);
  Frames(1);
  EXPECT_EQ(inner, 1);
}
