// Start-up and wiring of the real game scene.
#include <gtest/gtest.h>

#include "Support.h"
#include "engine/core/Object.h"
#include "gyrel/admob/AdmobService.h"
#include "gyrel/model/level/LevelModel.h"
#include "gyrel/root/GameContext.h"
#include "gyrel/root/GameRoot.h"
#include "gyrel/service/TaskService.h"
#include "gyrel/signals/StartAppSignal.h"
#include "gyrel/view/game/GameController.h"

using namespace gyrel;
using gyrel::test::Game;

namespace {
// Starts the real scene in a Game session and checks what the trace, the injector and the clock
// show afterwards. Steps turns the startup, signal and command events of the trace into one list
// in recorded order and drops the others, so a whole start can be compared at once. The later
// tests reach the services through the injector of the root's context, which they use only after
// Start has loaded the scene and run a frame.
std::vector<std::string> Steps(const Game& g) {
  std::vector<std::string> steps;
  for (const auto& e : g.events) {
    if (e["event"] == "startup") steps.push_back(e["step"]);
    if (e["event"] == "signal") steps.push_back("signal " + e["name"].get<std::string>());
    if (e["event"] == "command") steps.push_back("command " + e["name"].get<std::string>());
  }
  return steps;
}
}  // namespace

TEST(Startup, RunsInTheOrderOfTheWiring) {
  Game game;
  // The second frame leaves room for the remote settings' success, which arrives only after the
  // first frame's steps.
  game.Start(2);
  const std::vector<std::string> expected{
      "GameRoot.Awake",
      "signal StartAppSignal",
      "command StartAppCommand",
      "StartAppCommand.Execute",
      "ConfigureApp: frame rate 60, never sleep",
      "OneSignalService.Init",
      "LocalPushService.Init",
      "AdmobService.Init",
      "FirebaseRemoteConfigHandler.Initialize",
      "GameController.Start",
      "UIController.Start",
      // The remote settings' success reaches the main thread after the first frame's steps.
      "StartAppCommand.OnSuccess",
      "signal RemoteConfigSuccessSignal",
      "FirebaseService.Init",
  };
  // The lists are compared whole, so an extra, missing or swapped step fails.
  EXPECT_EQ(Steps(game), expected);
  EXPECT_EQ(engine::Application::targetFrameRate(), 60);
  EXPECT_EQ(engine::Application::sleepTimeout(), engine::Application::kNeverSleep);
}

TEST(Startup, SecondStartSignalRunsNoCommandAndBoundTypesAreShared) {
  Game game;
  game.Start();
  engine::Injector& in = GameRoot::Instance()->context()->injector();
  // Counted after the start, so only commands set off by the second dispatch could change the
  // number.
  const size_t commands = game.Events("command").size();
  in.Get<StartAppSignal>().Dispatch();
  EXPECT_EQ(game.Events("command").size(), commands);
  auto& gc = game.Get<GameController>();
  // Addresses are compared, not values: both sides must hold the very same object.
  EXPECT_EQ(gc.admobService, &in.Get<AdmobService>());
  EXPECT_EQ(in.Get<AdmobService>().taskService, &in.Get<TaskService>());
  EXPECT_EQ(gc.LevelModel, &in.Get<LevelModel>());
}

TEST(Startup, TaskServiceWaitsInScaledTimeAndHoldsAtScaleZero) {
  Game game;
  game.Start();
  TaskService& tasks = GameRoot::Instance()->context()->injector().Get<TaskService>();
  int calls = 0;
  tasks.Add(*GameRoot::Instance(), 0.1f, [&] { ++calls; });
  EXPECT_EQ(tasks._behaviour, GameRoot::Instance());
  auto& time = game.session->scene().time();
  auto& gc = game.Get<GameController>();
  gc.Pause();  // time scale 0
  EXPECT_EQ(time.timeScale(), 0.0f);
  // Far longer than the 0.1 second delay, so a wait that ignored the time scale would have ended
  // by now.
  game.Frames(120);
  EXPECT_EQ(calls, 0);
  gc.ResumeGame();
  EXPECT_EQ(time.timeScale(), 1.0f);
  // At 60 frames a second, 5 frames are about 0.083 seconds, short of the delay; the 3 after them
  // bring it to about 0.133, past it.
  game.Frames(5);
  EXPECT_EQ(calls, 0);
  game.Frames(3);
  EXPECT_EQ(calls, 1);
}

TEST(Startup, GameSceneLoadsOncePerProcessAndRootInstanceIsClearedWithItsObject) {
  Game game;
  game.Start();
  GameRoot* root = GameRoot::Instance();
  ASSERT_NE(root, nullptr);
  engine::Application::RequestLoadScene(1);
  game.Frames(1);
  EXPECT_EQ(GameRoot::Instance(), root) << "the scene is not built a second time";
  game.session->scene().Destroy(root->gameObject());
  // The pointer is read only after a further frame, which gives the removal time to finish. From
  // here on `root` may only be compared, not followed.
  game.Frames(1);
  EXPECT_EQ(GameRoot::Instance(), nullptr);
}
