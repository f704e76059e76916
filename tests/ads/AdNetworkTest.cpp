// The desktop's ad network on its own: loads that take their latency and
// fill at their rate, failures with a message, expiry, events raised only
// from Advance, and nothing heard from an ad once it is destroyed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/ads/AdNetwork.h"

using namespace sdk::ads;

namespace {

void Deterministic(AdNetwork& n, float fillRate, float latency = 1.0f, float expiry = 0) {
  AdNetworkSettings s;
  s.deterministic = true;
  s.fillRate = fillRate;
  s.latencySeconds = latency;
  s.expirySeconds = expiry;
  n.Configure(s);
  n.Initialize("app");
}

// What one interstitial heard.
struct Heard {
  int loaded = 0;
  std::vector<std::string> failures;
  void Listen(IInterstitialAd& ad) {
    ad.events().OnAdLoaded += [this] { ++loaded; };
    ad.events().OnAdFailedToLoad += [this](const std::string& m) { failures.push_back(m); };
  }
};

}  // namespace

TEST(AdNetwork, ALoadEndsAfterItsLatencyAndFillsAtTheRate) {
  AdNetwork n;
  Deterministic(n, 0.5f);
  std::vector<std::unique_ptr<IInterstitialAd>> ads;
  std::vector<Heard> heard(4);
  for (int i = 0; i < 4; ++i) {
    ads.push_back(n.CreateInterstitial("unit"));
    heard[i].Listen(*ads.back());
    ads.back()->LoadAd({{"0123456789abcdef0123456789abcdef"}});
  }
  n.Advance(0.99f);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FALSE(ads[i]->IsLoaded());
    EXPECT_EQ(heard[i].loaded + heard[i].failures.size(), 0u) << "nothing before the latency";
  }
  n.Advance(0.02f);
  // A rate of 0.5 fills every second load, and says why the others failed.
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const bool fills = i % 2 == 1;
    EXPECT_EQ(ads[i]->IsLoaded(), fills);
    EXPECT_EQ(heard[i].loaded, fills ? 1 : 0);
    EXPECT_EQ(heard[i].failures, fills ? std::vector<std::string>{} : std::vector<std::string>{"No fill"});
  }
  EXPECT_EQ(n.lastRequest(AdFormat::Interstitial).testDevices.size(), 1u);
}

TEST(AdNetwork, EventsWaitForAdvanceAndAForcedFailureCarriesItsMessage) {
  AdNetwork n;
  Deterministic(n, 1.0f, 0);
  n.FailNextLoads(AdFormat::RewardedVideo, 1, "Network error");
  IRewardedVideoAd& video = n.RewardedVideo();
  std::vector<std::string> heard;
  video.events().OnAdFailedToLoad += [&](const std::string& m) { heard.push_back("failed: " + m); };
  video.events().OnAdLoaded += [&] { heard.push_back("loaded"); };
  video.LoadAd({}, "video");
  EXPECT_TRUE(heard.empty()) << "raised on the caller's stack";
  n.Advance(0);
  video.LoadAd({}, "video");
  n.Advance(0);
  EXPECT_EQ(heard, (std::vector<std::string>{"failed: Network error", "loaded"}));
  // Without a screen the video opens and closes at once, unrewarded.
  std::vector<std::string> shown;
  video.events().OnAdOpening += [&] { shown.push_back("opening"); };
  video.events().OnAdRewarded += [&] { shown.push_back("rewarded"); };
  video.events().OnAdClosed += [&] { shown.push_back("closed"); };
  video.Show();
  EXPECT_TRUE(shown.empty());
  n.Advance(0);
  EXPECT_EQ(shown, (std::vector<std::string>{"opening", "closed"}));
  EXPECT_FALSE(video.IsLoaded()) << "a shown video is used up";
}

TEST(AdNetwork, ALoadedAdExpiresAndADestroyedOneIsNeverHeardFrom) {
  AdNetwork n;
  Deterministic(n, 1.0f, 1.0f, 60.0f);
  auto ad = n.CreateInterstitial("unit");
  Heard heard;
  heard.Listen(*ad);
  ad->LoadAd({});
  n.Advance(1.0f);
  ASSERT_TRUE(ad->IsLoaded());
  // Expiry counts from the load's end.
  n.Advance(59.9f);
  EXPECT_TRUE(ad->IsLoaded());
  n.Advance(0.2f);
  EXPECT_FALSE(ad->IsLoaded()) << "expired 60 s after it loaded";
  ad->Show();  // not loaded: nothing opens

  auto gone = n.CreateInterstitial("unit");
  Heard goneHeard;
  goneHeard.Listen(*gone);
  gone->LoadAd({});
  gone->Destroy();
  n.Advance(2.0f);
  EXPECT_EQ(goneHeard.loaded, 0);
  EXPECT_FALSE(gone->IsLoaded());

  // Shown without a screen, an ad opens and closes at once; those events wait
  // in the queue. One destroyed, and one whose object is gone, before the next
  // Advance are not heard; a live one is heard by each of its listeners.
  std::unique_ptr<IInterstitialAd> shown[3];
  std::vector<std::string> closes;
  for (int i = 0; i < 3; ++i) {
    shown[i] = n.CreateInterstitial("unit");
    shown[i]->events().OnAdClosed += [&closes, i] { closes.push_back("first hears " + std::to_string(i)); };
    shown[i]->events().OnAdClosed += [&closes, i] { closes.push_back("second hears " + std::to_string(i)); };
    shown[i]->LoadAd({});
  }
  n.Advance(1.0f);
  for (auto& ad : shown) ad->Show();
  shown[0]->Destroy();
  shown[1].reset();
  n.Advance(0);
  EXPECT_EQ(closes, (std::vector<std::string>{"first hears 2", "second hears 2"}));
}
