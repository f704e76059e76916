// The game controller's run states on real physics: what the Escape key does
// in each, pause and resume, the progress bar across assemblies, arming the
// end object, and the death, revive, restart and next-level flows.
#include <gtest/gtest.h>

#include "PlaySupport.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "gyrel/admob/AdmobService.h"
#include "gyrel/model/level/LevelModel.h"
#include "gyrel/view/ui/AdScreen.h"

using namespace gyrel;
using namespace gyrel::play;

namespace {

float Fill(Game& game) { return game.ui().progressBar->fillAmount(); }
float EndY(Game& game) { return game.controller().endCollider->transform().position().y; }

}  // namespace

TEST(GameFlow, EscapePausesInPlayResumesWhenPausedAndIsIgnoredWhileDeadOrAtTheLevelEnd) {
  enum class Then { Pauses, Resumes, Nothing };
  struct Case {
    const char* name;
    Under under;  // the piece under the ball on the only tier
    std::function<void(Game&)> reach;
    Then then;
  };
  const Case cases[] = {
      {"in play", Under::Wall, [](Game& g) { g.Frames(10); }, Then::Pauses},
      {"paused after a blast slowed the game", Under::Wall,
       [](Game& g) {
         g.timeSlow().SlowDownTimeFor();
         g.Frames(5);
         ASSERT_LT(g.time().timeScale(), 0.9f);
         g.controller().Pause();
         g.Frames(3);
       },
       Then::Resumes},
      {"dead", Under::Obstacle, [](Game& g) { ASSERT_FALSE(g.RunUntil("death").is_null()); }, Then::Nothing},
      {"level end", Under::Gap, [](Game& g) { ASSERT_FALSE(g.RunUntil("level_end").is_null()); },
       Then::Nothing},
      {"skin panel open", Under::Wall, [](Game& g) { g.controller().ToggleSelectingBall(false); },
       Then::Nothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game(TowerGame(1));
    game.Start();
    Arrange(game, {c.under});
    c.reach(game);
    GameController& gc = game.controller();
    const bool playingBefore = gc._ball->IsGamePlaying();
    const size_t mark = game.events.size();

    game.Frame(KeyDown(engine::Key::Escape));
    const size_t pauses = game.Events("pause", mark).size();
    const size_t resumes = game.Events("resume", mark).size();
    switch (c.then) {
      case Then::Pauses:
        EXPECT_TRUE(gc.gamePaused);
        EXPECT_EQ(game.time().timeScale(), 0.0f);
        EXPECT_EQ(pauses, 1u);
        EXPECT_TRUE(game.ui().resumeButton->activeSelf());
        break;
      case Then::Resumes:
        EXPECT_FALSE(gc.gamePaused);
        // Exactly 1, not the slowed scale from before the pause.
        EXPECT_EQ(game.time().timeScale(), 1.0f);
        EXPECT_EQ(resumes, 1u);
        game.Frames(5);
        EXPECT_EQ(game.time().timeScale(), 1.0f);
        break;
      case Then::Nothing:
        EXPECT_FALSE(gc.gamePaused);
        EXPECT_GT(game.time().timeScale(), 0.0f);
        EXPECT_EQ(pauses + resumes, 0u);
        EXPECT_FALSE(game.ui().resumeButton->activeSelf());
        EXPECT_EQ(gc._ball->IsGamePlaying(), playingBefore);
        break;
    }
  }
}

TEST(GameFlow, WhilePausedTheBallAndTheTowerStandStillWhateverTheThumbDoes) {
  Game game(TowerGame(3));
  game.Start();
  Arrange(game, {Under::Gap, Under::Gap});
  game.Frames(10);
  GameController& gc = game.controller();
  gc.Pause();
  const engine::Vector3 ball = game.ballPosition();
  const engine::Quaternion tower = gc.transform().rotation();
  game.Frame(Press(500, 700));
  for (int i = 1; i <= 20; ++i) game.Frame(DragTo(500 + 10.0f * i, 700));
  game.Frame(Release(700, 700));
  EXPECT_EQ(game.ballPosition(), ball);
  EXPECT_TRUE(SameRotation(gc.transform().rotation(), tower, 1e-7f));
  EXPECT_EQ(game.time().timeScale(), 0.0f);
  EXPECT_TRUE(game.Events("score").empty());
}

TEST(GameFlow, ProgressIsZeroRightAfterEveryAssemblyAndOneLevelWithTheEndObject) {
  Game game(TowerGame(3));
  game.session->Load();
  // The first frame runs at time scale 0, so the ball stays where the
  // assembly measured it.
  game.time().SetTimeScale(0);
  game.Frame();
  GameController& gc = game.controller();
  Arrange(game, {Under::Gap, Under::Gap, Under::Gap});

  // What the bar must show after the frames since an assembly: 0 while the ball
  // is at its start, then the part of the way down it has come.
  auto expectFromStart = [&](const char* when) {
    SCOPED_TRACE(when);
    const float full = BallController::kStartPosition.y - EndY(game);
    EXPECT_FLOAT_EQ(gc.maxDistanceToEnd, full);
    EXPECT_EQ(Fill(game), 0.0f);
    gc._timeControl->NormalizeTime();
    game.time().SetTimeScale(1);
    game.Frames(20);
    const float d = game.ballPosition().y - EndY(game);
    ASSERT_LT(d, full - 0.5f) << "the ball has fallen";
    EXPECT_NEAR(Fill(game), (full - d) / full, 1e-5f);
  };
  expectFromStart("scene start");

  // A restart from a death lower down.
  Arrange(game, {Under::Gap, Under::Obstacle});
  ASSERT_FALSE(game.RunUntil("death").is_null());
  gc.RestartLevel();
  HoldTimeScale(game, 0);
  game.Frame();
  Arrange(game, {Under::Gap, Under::Gap, Under::Gap});
  expectFromStart("restart");

  // Level with the end object the bar is full; the level then ends on it.
  HoldTimeScale(game, 0);
  game.ball().MoveTo({BallController::kStartPosition.x, EndY(game), 0});
  game.Frame();
  EXPECT_EQ(Fill(game), 1.0f);
  gc._timeControl->NormalizeTime();
  game.time().SetTimeScale(1);
  ASSERT_FALSE(game.RunUntil("level_end").is_null());
  EXPECT_EQ(Fill(game), 1.0f);

  // The next level starts from an empty bar again.
  gc.NextLevel();
  HoldTimeScale(game, 0);
  game.Frame();
  Arrange(game, {Under::Gap, Under::Gap, Under::Gap});
  expectFromStart("next level");
}

TEST(GameFlow, TheEndObjectIsArmedInTheFirstFrameUnderFortyUnitsAndStaysArmedUntilTheNextAssembly) {
  // Fifteen tiers: the end lies one spacing under the last, well over 40
  // below the ball's start.
  Game game(TowerGame(15));
  game.Start();
  GameController& gc = game.controller();
  engine::Object& end = *gc.endCollider;
  ASSERT_FLOAT_EQ(BallController::kStartPosition.y - EndY(game), 1 + 15 * gc._gyrelMargin);
  ASSERT_GT(BallController::kStartPosition.y - EndY(game), 45);
  EXPECT_FALSE(end.activeSelf());

  HoldTimeScale(game, 0);
  struct Case {
    float above;  // the ball's height above the end object
    bool armed;
  };
  for (const Case c : {Case{40.5f, false}, Case{40.0f, false}, Case{39.9f, true}, Case{45.0f, true}}) {
    SCOPED_TRACE(c.above);
    game.ball().MoveTo({BallController::kStartPosition.x, EndY(game) + c.above, 0});
    game.Frame();
    EXPECT_EQ(end.activeSelf(), c.armed);
  }
  const auto armed = game.Events("end_armed");
  ASSERT_EQ(armed.size(), 1u);
  EXPECT_NEAR(armed[0]["distance"].get<float>(), 39.9f, 1e-4f);

  // The next assembly puts it away again; falling down the open tower arms it
  // in the first frame whose end finds the ball less than 40 above it.
  gc.RestartLevel();
  EXPECT_FALSE(end.activeSelf());
  Arrange(game, {});
  float lastAbove = 0;
  for (int i = 0; i < 1200 && !end.activeSelf(); ++i) {
    lastAbove = game.ballPosition().y - EndY(game);
    game.Frame();
  }
  ASSERT_TRUE(end.activeSelf());
  EXPECT_GE(lastAbove, 40.0f);
  EXPECT_LT(game.ballPosition().y - EndY(game), 40.0f);
  ASSERT_FALSE(game.RunUntil("level_end").is_null());
}

TEST(GameFlow, ADeathOffersTheReviveOnlyWithAVideoAndTheVideoDecidesBetweenReviveAndRestart) {
  enum class Outcome { Revived, RestartOffered, RestartOnly };
  struct Case {
    const char* name;
    bool videoReady;
    bool watchedToTheReward;
    Outcome outcome;
  };
  const Case cases[] = {
      {"video watched to the reward", true, true, Outcome::Revived},
      {"video closed early", true, false, Outcome::RestartOffered},
      {"no video ready", false, false, Outcome::RestartOnly},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game(TowerGame(3));
    game.Start();
    GameController& gc = game.controller();
    if (!c.videoReady) NoVideo(game);
    // The headless viewer watches the video to its reward, or closes it at once.
    game.Get<AdScreen>().viewer = c.watchedToTheReward ? AdScreen::Viewer::Watch : AdScreen::Viewer::Skip;
    Arrange(game, {Under::Gap, Under::Obstacle, Under::Wall});
    ASSERT_FALSE(game.RunUntil("death").is_null());
    // The panel follows once the death has been seen.
    ASSERT_FALSE(game.RunUntil("ui_restart_offer").is_null());
    const int deaths = gc.deathCount;
    const size_t tiers = gc._gyrelList.size();

    const json offer = game.Events("ui_restart_offer").back();
    EXPECT_EQ(offer["revive"], c.videoReady);
    EXPECT_TRUE(game.ui().restartPanel->activeSelf());
    if (c.videoReady) {
      EXPECT_TRUE(game.ui().reviveButton->interactable);
    }

    if (c.videoReady) {
      game.Frames(30);
      gc.adTimer = 1;
      gc.WatchAd();
      EXPECT_FLOAT_EQ(gc.adTimer, gc.timeBetweenDeathInterstitials);
      EXPECT_FALSE(game.ui().restartPanel->activeSelf());
      // The outcome comes 0.1 s of game time later (the game is in the death's slow motion).
      const json outcome = game.RunUntil(c.watchedToTheReward ? "revive" : "ui_restart_offer", 1200);
      ASSERT_FALSE(outcome.is_null());
    }
    switch (c.outcome) {
      case Outcome::Revived:
        // Set back at the video and again at the revive (later in the same frame as the count).
        EXPECT_FLOAT_EQ(gc.adTimer, gc.timeBetweenDeathInterstitials);
        EXPECT_TRUE(gc._ball->IsGamePlaying());
        EXPECT_EQ(gc.deathCount, deaths);  // not a death for the interstitial pacing
        EXPECT_EQ(gc._gyrelList.size(), tiers + 1);
        EXPECT_TRUE(game.Events("restart").empty());
        break;
      case Outcome::RestartOffered:
      case Outcome::RestartOnly:
        EXPECT_FALSE(gc._ball->IsGamePlaying());
        EXPECT_TRUE(game.ui().restartObj->activeSelf());
        EXPECT_FALSE(game.ui().adObj->activeSelf());
        EXPECT_TRUE(game.Events("revive").empty());
        // The restart: a new tower of the same level, counted as a death.
        gc.RestartLevel();
        EXPECT_EQ(gc.deathCount, deaths + 1);
        EXPECT_TRUE(gc._ball->IsGamePlaying());
        EXPECT_EQ(gc._gyrelList.size(), tiers);
        EXPECT_EQ(game.Events("tower_assembled").size(), 2u);
        EXPECT_EQ(game.Events("tower_assembled").back()["levelNo"], 1);
        break;
    }
    // Back in play the countdown stands still.
    const float left = gc.reviveTimer;
    game.Frames(10);
    EXPECT_FLOAT_EQ(gc.reviveTimer, left);
  }
}

// The revive countdown starts at a death: a pause or a look at the skins
// before the launch's first death does not use up that death's revive offer.
TEST(GameFlow, APauseOrTheSkinsPanelBeforeTheFirstDeathLeavesItsReviveOffered) {
  struct Case {
    const char* name;
    void (*out)(Game&);
    void (*back)(Game&);
  };
  const Case cases[] = {
      {"a pause", [](Game& g) { g.controller().Pause(); }, [](Game& g) { g.controller().ResumeGame(); }},
      {"the skins panel", [](Game& g) { g.ui().ToggleBallsPanel(); }, [](Game& g) { g.ui().ToggleBallsPanel(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game(TowerGame(3));
    game.Start();
    game.Frames(5);
    c.out(game);
    game.Frames(20);
    c.back(game);
    ASSERT_TRUE(game.controller()._ball->IsGamePlaying());
    Arrange(game, {Under::Gap, Under::Obstacle, Under::Wall});
    ASSERT_FALSE(game.RunUntil("death").is_null());
    ASSERT_FALSE(game.RunUntil("ui_restart_offer").is_null());
    EXPECT_EQ(game.Events("ui_restart_offer").back()["revive"], true);
    EXPECT_TRUE(game.ui().ReviveOffered());
  }
}

// A player who leaves the window while dead (minimised, or another window
// takes the focus) finds the revive as it was when coming back: neither the
// death's countdown nor a rewarded video's runs unseen.
TEST(GameFlow, TheDeathsReviveCountdownAndItsVideoWaitWhileTheWindowIsAway) {
  constexpr int kAwayFrames = 20 * 60;  // 20 s, longer than the countdown and the video
  enum class AwayOn { DeathPanel, RestartPanel, Video };
  struct Case {
    const char* name;
    AwayOn on;
  };
  const Case cases[] = {
      {"the death, before its panel shows", AwayOn::DeathPanel},
      {"the restart panel with its revive offer", AwayOn::RestartPanel},
      {"the rewarded video", AwayOn::Video},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game(TowerGame(3));
    game.Start();
    GameController& gc = game.controller();
    AdScreen& ads = game.Get<AdScreen>();
    ads.viewer = AdScreen::Viewer::Player;
    Arrange(game, {Under::Gap, Under::Obstacle, Under::Wall});
    ASSERT_FALSE(game.RunUntil("death").is_null());
    if (c.on != AwayOn::DeathPanel) {
      ASSERT_FALSE(game.RunUntil("ui_restart_offer").is_null());
      game.Frames(30);
    }
    if (c.on == AwayOn::Video) {
      gc.WatchAd();
      game.Frames(60);
      ASSERT_NE(ads.showing(), nullptr);
    }
    const float countdown = gc.reviveTimer, panelIn = gc.deathPanelIn, watched = ads.shownSeconds();

    game.session->SetInBackground(true);
    game.Frames(kAwayFrames);
    game.session->SetInBackground(false);
    EXPECT_FLOAT_EQ(gc.reviveTimer, countdown);
    EXPECT_FLOAT_EQ(gc.deathPanelIn, panelIn);
    EXPECT_FLOAT_EQ(ads.shownSeconds(), watched);
    EXPECT_TRUE(game.Events("ad_screen_reward").empty());

    if (c.on == AwayOn::Video) {
      // Back, the rest of the video earns the revive.
      ASSERT_FALSE(game.RunUntil("ad_screen_reward", kAwayFrames).is_null());
      ads.CloseButton();
      EXPECT_FALSE(game.RunUntil("revive", 600).is_null());
    } else {
      // Back, the offer is still there, and its countdown goes on from where it stood.
      if (c.on == AwayOn::DeathPanel) {
        ASSERT_FALSE(game.RunUntil("ui_restart_offer").is_null());
      }
      EXPECT_EQ(game.Events("ui_restart_offer").back()["revive"], true);
      EXPECT_TRUE(game.ui().ReviveOffered());
      game.Frames(static_cast<int>(gc.reviveTime * 60) + 10);
      EXPECT_FALSE(game.ui().ReviveOffered());
    }
  }
}

TEST(GameFlow, NextLevelRaisesAndSavesTheLevelAndPlaysTheNextPathAtOnce) {
  Game game(TowerGame(1));
  game.Start();
  GameController& gc = game.controller();
  Arrange(game, {Under::Gap});
  const json end = game.RunUntil("level_end");
  ASSERT_FALSE(end.is_null());
  EXPECT_FALSE(gc._ball->IsGamePlaying());
  EXPECT_EQ(gc.score, end["score"].get<int>());
  EXPECT_TRUE(game.ui().nextLevelButton->activeSelf());
  const int index = gc.LevelModel->GetCurrentLevel();

  gc.NextLevel();
  EXPECT_EQ(gc.levelNo, 2);
  EXPECT_EQ(gc.LevelModel->GetCurrentLevel(), index + 1);
  const auto saved = game.session->store().Load();
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->level, 2);
  EXPECT_EQ(saved->score, gc.score);
  const json tower = game.Events("tower_assembled").back();
  EXPECT_EQ(tower["levelNo"], 2);
  EXPECT_EQ(tower["levelIndex"], index + 1);
  EXPECT_FALSE(gc.themeChanged);
  EXPECT_TRUE(gc._ball->IsGamePlaying());
  EXPECT_EQ(game.ballPosition(), BallController::kStartPosition);
  EXPECT_EQ(game.Events("ball_start").back()["score"], gc.score);
  // The new run plays on to its own end.
  Arrange(game, {Under::Gap});
  const json second = game.RunUntil("level_end");
  ASSERT_FALSE(second.is_null());
  EXPECT_EQ(second["levelNo"], 2);
}
