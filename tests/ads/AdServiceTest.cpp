// The ad service in the real game, on the deterministic ad network (every
// load fills a quarter second after it starts): how the end of a rewarded
// video becomes a signal, a late reward, an interstitial asked to show
// before it has loaded, and a failed load asked for again by the retry slot.
#include <gtest/gtest.h>

#include "PlaySupport.h"
#include "engine/ui/Text.h"
#include "gyrel/admob/AdmobService.h"
#include "gyrel/signals/ClosedVideoSignal.h"
#include "gyrel/signals/RewardBaseVideoCompletedSignal.h"
#include "gyrel/view/ui/AdScreen.h"
#include "sdk/ads/AdNetwork.h"

using namespace gyrel;
using namespace gyrel::play;
using sdk::ads::AdFormat;

namespace {

// Records which video signal came, and at what game time. While it lives it
// is the only listener of the two video signals: the controller's revive is
// not under test here.
struct SignalLog {
  explicit SignalLog(Game& g) : game(&g), gc(g.controller()) {
    gc.rewardSignal->RemoveListener(&gc, &GameController::Revive);
    gc.closedVidSignal->RemoveListener(&gc, &GameController::ClosedVid);
    gc.rewardSignal->AddListener(this, &SignalLog::Revive);
    gc.closedVidSignal->AddListener(this, &SignalLog::Closed);
  }
  ~SignalLog() {
    gc.rewardSignal->RemoveListener(this, &SignalLog::Revive);
    gc.closedVidSignal->RemoveListener(this, &SignalLog::Closed);
  }
  SignalLog(const SignalLog&) = delete;
  SignalLog& operator=(const SignalLog&) = delete;

  void Revive() { heard.emplace_back("reward", game->time().frameCount()); }
  void Closed() { heard.emplace_back("closed", game->time().frameCount()); }

  std::vector<std::pair<std::string, long>> heard;
  Game* game;
  GameController& gc;
};

// Runs frames until the ad screen's card has closed (or `maxFrames`).
void RunUntilCardCloses(Game& game, int maxFrames = 2000) {
  for (int i = 0; i < maxFrames && game.Get<AdScreen>().showing(); ++i) game.Frame();
}

}  // namespace

TEST(AdService, TheEndOfARewardedVideoBecomesOneSignalATenthOfASecondOfGameTimeAfterTheClose) {
  struct Case {
    const char* name;
    AdScreen::Viewer viewer;
    const char* signal;
  };
  const Case cases[] = {
      {"watched to the reward", AdScreen::Viewer::Watch, "reward"},
      {"closed early", AdScreen::Viewer::Skip, "closed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game(TowerGame(1));
    game.Start();
    Arrange(game, {Under::Wall});
    game.Frames(30);
    GameController& gc = game.controller();
    AdmobService& ads = *gc.admobService;
    SignalLog log(game);
    game.Get<AdScreen>().viewer = c.viewer;
    ASSERT_TRUE(ads.IsRewardedVideoReady());
    const int loadsBefore = game.session->adNetwork().loadsStarted(AdFormat::RewardedVideo);

    ads.ShowRewardBasedVideo();
    ASSERT_NE(game.Get<AdScreen>().showing(), nullptr);
    const long shownAt = game.time().frameCount();
    const double realAt = game.time().realtimeSinceStartup();
    RunUntilCardCloses(game);
    // The game did not move while the card was up.
    EXPECT_EQ(game.time().frameCount(), shownAt);
    EXPECT_EQ(game.time().realtimeSinceStartup(), realAt);
    EXPECT_EQ(game.session->adNetwork().loadsStarted(AdFormat::RewardedVideo), loadsBefore + 1)
        << "the next video is asked for at the close";
    game.Frames(30);
    ASSERT_EQ(log.heard.size(), 1u);
    EXPECT_EQ(log.heard[0].first, c.signal);
    // 0.1 s of game time at scale 1: six frames of 1/60 s after the close,
    // give or take the frame the delayed call starts in and float rounding.
    EXPECT_GE(log.heard[0].second - shownAt, 6);
    EXPECT_LE(log.heard[0].second - shownAt, 8);

    // The flag was cleared: the next video closed early is not a reward.
    game.Get<AdScreen>().viewer = AdScreen::Viewer::Skip;
    ads.ShowRewardBasedVideo();
    RunUntilCardCloses(game);
    game.Frames(30);
    ASSERT_EQ(log.heard.size(), 2u);
    EXPECT_EQ(log.heard[1].first, "closed");
  }
}

TEST(AdService, ARewardThatComesLateTurnsTheNextCloseIntoARewardWhateverHappensInIt) {
  Game game(TowerGame(1));
  game.Start();
  Arrange(game, {Under::Wall});
  game.Frames(30);
  GameController& gc = game.controller();
  AdmobService& ads = *gc.admobService;
  SignalLog log(game);
  game.Get<AdScreen>().viewer = AdScreen::Viewer::Skip;

  ads.ShowRewardBasedVideo();
  RunUntilCardCloses(game);
  game.Frames(12);  // 0.2 s: this close has been reported
  // The network's reward event for that video arrives only now.
  game.session->adNetwork().RewardedVideo().events().OnAdRewarded.Raise();
  game.Frames(30);
  ASSERT_TRUE(ads.IsRewardedVideoReady());
  ads.ShowRewardBasedVideo();  // closed early again
  RunUntilCardCloses(game);
  game.Frames(30);
  ASSERT_EQ(log.heard.size(), 2u);
  EXPECT_EQ(log.heard[0].first, "closed");
  EXPECT_EQ(log.heard[1].first, "reward");
}

TEST(AdService, AnInterstitialNotYetLoadedShowsNothingAndIsReplacedByANewLoad) {
  Game game(TowerGame(1));
  game.Start();
  Arrange(game, {Under::Wall});
  sdk::ads::AdNetwork& net = game.session->adNetwork();
  AdmobService& ads = *game.controller().admobService;
  // Started with the settings' app id; every request declares the three test devices.
  EXPECT_EQ(net.appId(), "desktop-test-app");
  EXPECT_TRUE(net.pauseOnBackground());
  for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::RewardedVideo}) {
    EXPECT_EQ(net.loadsStarted(f), 1);
    EXPECT_EQ(net.lastRequest(f).testDevices.size(), 3u);
  }
  // The first frame's load is still under way.
  ASSERT_FALSE(ads.IsInterstitialReady());
  const int loads = net.loadsStarted(AdFormat::Interstitial);
  EXPECT_FALSE(ads.ShowInterstitial());
  EXPECT_EQ(net.loadsStarted(AdFormat::Interstitial), loads + 1);
  game.Frame();
  EXPECT_EQ(game.Get<AdScreen>().showing(), nullptr);
  game.Frames(20);
  ASSERT_TRUE(ads.IsInterstitialReady());
  // Loaded, it shows, holds the game, and the next one is asked for at its close.
  EXPECT_TRUE(ads.ShowInterstitial());
  game.Frame();
  ASSERT_NE(game.Get<AdScreen>().showing(), nullptr);
  EXPECT_FALSE(game.Get<AdScreen>().Closable());
  RunUntilCardCloses(game);
  EXPECT_GE(game.Get<AdScreen>().shownSeconds(), 5.0f) << "an interstitial closes after 5 s";
  EXPECT_EQ(net.loadsStarted(AdFormat::Interstitial), loads + 2);
  EXPECT_FALSE(ads.IsInterstitialReady());
}

TEST(AdService, AFailedLoadIsOnlyLoggedAndTheRetrySlotAsksAgain) {
  GameOptions o = TowerGame(1);
  Game game(o);
  game.session->adNetwork().FailNextLoads(AdFormat::Interstitial, 1, "No fill");
  game.Start();
  Arrange(game, {Under::Wall});
  game.Frames(60);
  AdmobService& ads = *game.controller().admobService;
  EXPECT_FALSE(ads.IsInterstitialReady());
  const int loads = game.session->adNetwork().loadsStarted(AdFormat::Interstitial);
  EXPECT_EQ(loads, 1) << "the service never retries by itself";
  // Slot 1 fires just after 10 s and asks again.
  ASSERT_FALSE(game.RunUntil("ad_retry_slot", 700).is_null());
  game.Frames(20);
  EXPECT_EQ(game.session->adNetwork().loadsStarted(AdFormat::Interstitial), 2);
  EXPECT_TRUE(ads.IsInterstitialReady());
  bool logged = false;
  for (const json& e : game.Events("ad_event")) logged |= e["handler"] == "HandleInterstitialFailedToLoad";
  EXPECT_TRUE(logged);
}

TEST(AdService, WatchingAVideoThatExpiredSinceTheOfferShowsTheRestartOption) {
  Game game(TowerGame(3));
  game.Start();
  Arrange(game, {Under::Gap, Under::Obstacle, Under::Wall});
  ASSERT_FALSE(game.RunUntil("ui_restart_offer", 600).is_null());
  ASSERT_TRUE(game.ui().adObj->activeSelf()) << "the revive is offered";
  game.session->adNetwork().ExpireLoaded(AdFormat::RewardedVideo);
  game.controller().WatchAd();
  game.Frames(30);
  // No video shows, so no signal can follow: the restart option is there at once.
  EXPECT_EQ(game.Get<AdScreen>().showing(), nullptr);
  EXPECT_TRUE(game.ui().restartPanel->activeSelf());
  EXPECT_TRUE(game.ui().restartObj->activeSelf());
  EXPECT_FALSE(game.ui().adObj->activeSelf());
  EXPECT_TRUE(game.Events("revive").empty());
}

TEST(AdService, ThePlayerClosesAnInterstitialWithItsControlOnlyOnceFiveSecondsHavePassed) {
  Game game(TowerGame(1));
  game.Start();
  Arrange(game, {Under::Wall});
  game.Frames(30);
  AdScreen& screen = game.Get<AdScreen>();
  screen.viewer = AdScreen::Viewer::Player;
  ASSERT_TRUE(game.controller().admobService->ShowInterstitial());
  // The close control sits at the bottom middle of the card (pixels from the bottom left).
  const auto tap = [&] {
    game.Frame(Press(270, 211));
    game.Frame(Release(270, 211));
  };
  const engine::Quaternion tower = game.controller().transform().rotation();
  game.Frames(120);
  tap();
  EXPECT_NE(screen.showing(), nullptr) << "not closable at 2 s";
  // The press on the card never reached the game: the tower did not turn.
  EXPECT_TRUE(SameRotation(game.controller().transform().rotation(), tower));
  game.Frames(180);
  ASSERT_TRUE(screen.Closable());
  tap();
  EXPECT_EQ(screen.showing(), nullptr);
  EXPECT_FALSE(screen.card->activeSelf());
}

// The card's countdown says how long is left in whole seconds, counting up,
// and what the close control does, for both kinds of full-screen ad.
TEST(AdService, TheCardsCountdownTextsCountDownToTheCloseOrTheReward) {
  struct Case {
    const char* name;
    bool video;
    float atSeconds;
    const char* countdown;
    const char* close;
  };
  const Case cases[] = {
      {"interstitial at 2 s", false, 2.0f, "You can close this in 3 s", "Close in 3"},
      {"interstitial after 5 s", false, 5.5f, "", "Close"},
      {"video at 1 s", true, 1.0f, "Reward in 14 s", "Close (no reward)"},
      {"video after 15 s", true, 15.5f, "Reward earned!", "Close"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game(TowerGame(1));
    game.Start();
    Arrange(game, {Under::Wall});
    game.Frames(30);
    AdScreen& screen = game.Get<AdScreen>();
    screen.viewer = AdScreen::Viewer::Player;
    AdmobService& ads = *game.controller().admobService;
    if (c.video) {
      ads.ShowRewardBasedVideo();
    } else {
      ASSERT_TRUE(ads.ShowInterstitial());
    }
    game.Frame();
    ASSERT_NE(screen.showing(), nullptr);
    while (screen.shownSeconds() < c.atSeconds) game.Frame();
    EXPECT_EQ(screen.countdownText->text(), c.countdown);
    EXPECT_EQ(screen.closeLabel->text(), c.close);
  }
}
