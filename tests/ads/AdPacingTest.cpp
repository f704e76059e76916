// The game controller's ad pacing, through the real controller and the
// deterministic ad network: the retry slots, the remote settings, the
// level- and death-paced interstitials and the banner.
#include <gtest/gtest.h>

#include "PlaySupport.h"
#include "gyrel/admob/AdmobService.h"
#include "gyrel/remoteconfig/FirebaseRemoteConfigHandler.h"
#include "gyrel/root/AdmobConfig.h"
#include "gyrel/root/GameRoot.h"
#include "gyrel/view/ui/AdScreen.h"
#include "sdk/ads/AdNetwork.h"

using namespace gyrel;
using namespace gyrel::play;
using sdk::ads::AdFormat;

namespace {

// Runs frames until `seconds` of (simulated) real time have passed since start-up.
void RunUntilSecond(Game& game, double seconds) {
  while (game.time().realtimeSinceStartup() < seconds) game.Frame();
}

// The remote side sends `overrides` (the other keys keep the authored values);
// then the remote configuration reports success.
void ApplyRemote(Game& game, const std::map<std::string, RemoteValue>& overrides) {
  const AdmobConfig& c = *GameRoot::Instance()->AdmobConfig;
  RemoteDefaults defaults = {
      {"bannerRequestAttempts", c.bannerRequestAttempts},
      {"interRequestAttempts", c.interRequestAttempts},
      {"videoRequestAttempts", c.videoRequestAttempts},
      {"bannerRequestPeriod", c.bannerRequestPeriod},
      {"interRequestPeriod", c.interRequestPeriod},
      {"videoRequestPeriod", c.videoRequestPeriod},
      {"deathCountBeforeInterstitial", c.deathCountBeforeInterstitial},
      {"timeBetweenDeathInterstitials", c.timeBetweenDeathInterstitials},
      {"timeBetweenLevelInterstitials", c.timeBetweenLevelInterstitials},
      {"bannerOn", c.bannerOn},
  };
  // The values reach the handler as its registered defaults: with no address
  // set the fetch fails at once, and the handler still reports success with
  // what it holds, as it would with values served from afar.
  for (auto& [key, value] : defaults) {
    auto it = overrides.find(key);
    if (it != overrides.end()) value = it->second;
  }
  FirebaseRemoteConfigHandler& remote = *game.controller().firebaseRemoteHandler;
  remote.Initialize(defaults, nullptr, nullptr);
  for (int frame = 0; frame < 600 && !remote.IsInitialized(); ++frame) game.Frame();
  ASSERT_TRUE(remote.IsInitialized()) << "the remote configuration never reported back";
  game.controller().SetAdmobConfigValues();
}

// The interstitials the pacing tried, from `from` on.
std::vector<json> Interstitials(Game& game, size_t from = 0) { return game.Events("interstitial", from); }

}  // namespace

TEST(AdPacing, TheInterstitialSlotFiresFiveTimesAboutEveryTenSecondsAndNeverAgain) {
  struct Case {
    const char* name;
    bool fills;
  };
  for (const Case& c : {Case{"an interstitial loaded at every firing", true}, Case{"none ever fills", false}}) {
    SCOPED_TRACE(c.name);
    Game game(TowerGame(1));
    if (!c.fills) game.session->adNetwork().FailNextLoads(AdFormat::Interstitial, 1000);
    game.Start();
    Arrange(game, {Under::Wall});
    RunUntilSecond(game, 75);
    std::vector<double> firings;
    for (const json& e : game.Events("ad_retry_slot")) {
      if (e["slot"] == 1) firings.push_back(e["real"].get<double>());
    }
    ASSERT_EQ(firings.size(), 5u);
    for (size_t k = 0; k < 5; ++k) EXPECT_NEAR(firings[k], 10.0 * (k + 1), 0.1) << "firing " << k + 1;
    EXPECT_EQ(game.controller().adRequestsCounts[1], 5);
    // A firing with an interstitial loaded asks for nothing but still counts.
    EXPECT_EQ(game.session->adNetwork().loadsStarted(AdFormat::Interstitial), c.fills ? 1 : 6);
  }
}

TEST(AdPacing, ARemoteBannerSwitchOfZeroEndsTheBannerForGood) {
  Game game(TowerGame(3));
  game.Start();
  Arrange(game, {Under::Gap, Under::Wall, Under::Wall});
  ASSERT_FALSE(game.RunUntil("ad_banner_strip", 300).is_null()) << "the first trigger shows the banner";
  ApplyRemote(game, {{"bannerOn", 0}});
  AdmobService& ads = *game.controller().admobService;
  EXPECT_FALSE(ads.HasBanner());
  EXPECT_TRUE(ads.IsBannerReady()) << "the ended view still counts as held";
  EXPECT_FALSE(game.Get<AdScreen>().banner->activeSelf());
  EXPECT_EQ(game.controller().adRequestsMax[0], 0);
  const size_t mark = game.events.size();
  // Neither a pause and resume nor a death brings it back; slot 0 never fires.
  game.controller().Pause();
  game.Frames(5);
  game.controller().ResumeGame();
  Arrange(game, {Under::Gap, Under::Obstacle, Under::Wall});
  ASSERT_FALSE(game.RunUntil("ui_restart_offer", 600).is_null());
  RunUntilSecond(game, 25);
  EXPECT_TRUE(game.Events("banner", mark).empty());
  EXPECT_TRUE(game.Events("ad_banner_strip", mark).empty());
  for (const json& e : game.Events("ad_retry_slot")) EXPECT_NE(e["slot"], 0);
  EXPECT_FALSE(game.Get<AdScreen>().banner->activeSelf());
}

TEST(AdPacing, RemoteNumbersAreReadAsTheirFieldsTypes) {
  Game game(TowerGame(1));
  game.Start();
  ApplyRemote(game, {{"deathCountBeforeInterstitial", 2.9f}, {"timeBetweenDeathInterstitials", 45.5f}});
  GameController& gc = game.controller();
  EXPECT_EQ(gc.deathCountBeforeInterstitial, 2);
  EXPECT_FLOAT_EQ(gc.timeBetweenDeathInterstitials, 45.5f);
  // Used so: the second restart with the timer run out shows an interstitial, and it resets the timer to 45.5 s.
  gc.adTimer = 0;
  gc.RestartLevel();
  EXPECT_TRUE(Interstitials(game).empty());
  gc.RestartLevel();
  ASSERT_EQ(Interstitials(game).size(), 1u);
  EXPECT_FLOAT_EQ(gc.adTimer, 45.5f);
  EXPECT_EQ(gc.deathCount, 0);
}

TEST(AdPacing, TheNextLevelShowsAnInterstitialOnlyMoreThanNinetySecondsAfterTheLastReset) {
  struct Case {
    double second;
    bool shows;
  };
  for (const Case& c : {Case{60, false}, Case{91, true}}) {
    SCOPED_TRACE(c.second);
    Game game(TowerGame(1));
    game.Start();
    Arrange(game, {Under::Wall});
    RunUntilSecond(game, c.second);
    game.controller().NextLevel();
    game.Frame();
    const std::vector<json> tried = Interstitials(game);
    ASSERT_EQ(tried.size(), c.shows ? 1u : 0u);
    if (c.shows) {
      EXPECT_TRUE(tried[0]["shown"].get<bool>());
      EXPECT_NE(game.Get<AdScreen>().showing(), nullptr) << "the card is up";
    }
  }
}

TEST(AdPacing, TheThirdRestartAfterThirtySecondsShowsOneAndARevivesResetsTheTimerButNotTheCount) {
  Game game(TowerGame(3));
  game.Start();
  GameController& gc = game.controller();
  Arrange(game, {Under::Wall});
  RunUntilSecond(game, 31);
  gc.RestartLevel();
  gc.RestartLevel();
  EXPECT_TRUE(Interstitials(game).empty());
  EXPECT_EQ(gc.deathCount, 2);

  // A death watched to the reward: the timer starts again, the count stays.
  Arrange(game, {Under::Obstacle});
  ASSERT_FALSE(game.RunUntil("ui_restart_offer", 600).is_null());
  gc.WatchAd();
  ASSERT_FALSE(game.RunUntil("revive", 1200).is_null());
  EXPECT_EQ(gc.deathCount, 2);
  EXPECT_FLOAT_EQ(gc.adTimer, gc.timeBetweenDeathInterstitials);
  const double revivedAt = game.time().realtimeSinceStartup();

  // The third restart comes too soon after the revive; a later one shows it.
  game.Frames(60);
  gc.RestartLevel();
  EXPECT_TRUE(Interstitials(game).empty());
  EXPECT_EQ(gc.deathCount, 3);
  Arrange(game, {Under::Wall});
  RunUntilSecond(game, revivedAt + 30.5);
  gc.RestartLevel();
  const std::vector<json> tried = Interstitials(game);
  ASSERT_EQ(tried.size(), 1u);
  EXPECT_EQ(tried[0]["deathCount"], 4);
  EXPECT_EQ(gc.deathCount, 0);
}
