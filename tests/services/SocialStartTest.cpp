// The social SDK's start when its object is created, and its hide-app
// callback on the game's time scale.
#include <gtest/gtest.h>

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include "Support.h"
#include "sdk/social/SocialSdk.h"

using namespace gyrel;

namespace {
// The session's own SDK, which its scene's FacebookInit talks to.
sdk::SocialSdk& Social(test::Game& game) { return *game.session->scene().GetService<sdk::SocialSdk>(); }
}  // namespace

TEST(SocialStart, FirstStartInitialisesThenReportsOneActivation) {
    test::Game game;
  game.Start(1);
  EXPECT_EQ(Social(game).initCalls, 1);
  EXPECT_EQ(Social(game).activations, 1);
  EXPECT_EQ(game.Events("social_sdk").size(), 2u);
}

TEST(SocialStart, AnSdkAlreadyRunningGetsOneActivationAndNoSecondInit) {
    test::Game game;
  // Runs before the first frame, so the count is already 1 when the scene starts. A total still at
  // 1 afterwards means the start added no init of its own.
  Social(game).Init(nullptr, nullptr);
  game.Start(1);
  EXPECT_EQ(Social(game).initCalls, 1);
  EXPECT_EQ(Social(game).activations, 1);
}

TEST(SocialStart, AFailedInitIsLoggedAndTheGameRunsOn) {
  auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64);
  // Added before the game exists so that no line of its start is missed. The pop_back below
  // removes the last sink, so nothing else may be left on the list in between.
  spdlog::default_logger()->sinks().push_back(sink);
    test::Game game;
  // Has to be set before Start, where the init happens.
  Social(game).failNextInit = true;
  game.Start(30);
  spdlog::default_logger()->sinks().pop_back();
  EXPECT_EQ(Social(game).activations, 0);
  bool logged = false;
  for (const auto& line : sink->last_formatted()) logged |= line.find("Facebook couldn't initalized") != std::string::npos;
  EXPECT_TRUE(logged);
  EXPECT_GT(game.session->scene().time().time(), 0.0f);
}

TEST(SocialStart, HidingTheGameStopsTimeAndShowingItSetsScaleOne) {
    test::Game game;
  game.Start(2);
  auto& time = game.session->scene().time();
  // A scale other than 1, so the last check can tell setting 1 from restoring the earlier 0.3.
  time.SetTimeScale(0.3f);
  // The argument says whether the game is shown: false hides it, true brings it back.
  Social(game).HideApp(false);
  EXPECT_EQ(time.timeScale(), 0.0f);
  Social(game).HideApp(true);
  EXPECT_EQ(time.timeScale(), 1.0f);
}
