/*
 * Carries each ad from request to show and turns SDK events into log lines, reloads and game
 * signals. Inject and then Init must run before anything else, since requests go through the
 * network and ids that Init stores. The interstitial and the banner are made anew for each
 * request, while the rewarded video is one object of the network that is loaded again and again. A
 * video's outcome travels through a flag: the reward event sets it, the close event schedules
 * CheckReward, and that reads and clears it.
 */
#include "gyrel/admob/AdmobService.h"

#include <string_view>

#include <spdlog/spdlog.h>

#include "engine/app/Application.h"
#include "engine/app/Trace.h"
#include "engine/core/Scene.h"
#include "engine/wiring/Injector.h"
#include "gyrel/root/AdmobConfig.h"
#include "gyrel/root/GameRoot.h"
#include "gyrel/service/TaskService.h"
#include "gyrel/signals/ClosedVideoSignal.h"
#include "gyrel/signals/RewardBaseVideoCompletedSignal.h"
#include "sdk/ads/AdNetwork.h"

namespace gyrel {

namespace {
// Every SDK event is one line of the debug log and one trace event.
// The text is a view: most are literals, which a string would copy to the heap.
void LogEvent(const char* handler, std::string_view text) {
  // The text is an argument, not the format string, so braces inside an SDK message are printed as
  // they are.
  spdlog::info("{}", text);
  engine::Trace::Get().Emit("ad_event", [&] { return engine::Trace::Fields{{"handler", handler}}; });
}
}  // namespace

// Constructor and destructor are defined here because the header only forward-declares AdNetwork,
// and the unique_ptr holding it needs the complete type to delete it.
AdmobService::AdmobService() = default;
AdmobService::~AdmobService() = default;

void AdmobService::Inject(engine::Injector& injector) {
  // These are borrowed pointers, used when a video closes and in CheckReward, so the injected
  // objects must outlive the service.
  taskService = &injector.Get<TaskService>();
  rewardBaseVideoCompletedSignal = &injector.Get<RewardBaseVideoCompletedSignal>();
  closedVideoSignal = &injector.Get<ClosedVideoSignal>();
}

void AdmobService::Init() {
  // The game root and its AdmobConfig must exist by now. Run this once: another call would add the
  // rewarded-video handlers again.
  GameRoot& root = *GameRoot::Instance();
  const AdmobConfig& config = *root.AdmobConfig;
  _appId = config.admobID;
  _interstitialId = config.intersitialID;
  _rewardedVideoId = config.videoID;
  _bannerId = config.bannerID;
  _testDevices = config.testDevices;
  // Every load asks with the same request, made once here rather than copied per load.
  _adRequest = sdk::ads::AdRequest{_testDevices};
  _network = root.scene().GetService<sdk::ads::IAdNetwork>();
  if (!_network) {
    _ownNetwork = std::make_unique<sdk::ads::AdNetwork>();
    // _network only borrows. The owner is the scene or _ownNetwork, and the rest of the class need
    // not know which.
    _network = _ownNetwork.get();
  }
  _network->SetiOSAppPauseOnBackground(true);
  _network->Initialize(_appId);
  engine::Trace::Get().Emit("ads_init", [&] { return engine::Trace::Fields{{"appId", _appId}}; });
  RequestInterstitial();
  // This must come before the video request, which uses the _rewardBasedVideoAd pointer set here.
  InitRewardBasedVideo();
  RequestRewardBasedVideo();
  RequestBanner();
}

const sdk::ads::AdRequest& AdmobService::CreateAdRequest() const { return _adRequest; }

void AdmobService::RequestInterstitial() {
  if (_interstitialAd) _interstitialAd->Destroy();
  _interstitialAd = _network->CreateInterstitial(_interstitialId);
  // A new ad object starts without handlers, so they are attached for every request, and before
  // LoadAd, so that an answer given during that call is handled too.
  sdk::ads::AdEvents& e = _interstitialAd->events();
  e.OnAdLoaded += [this] { HandleInterstitialLoaded(); };
  e.OnAdFailedToLoad += [this](const std::string& m) { HandleInterstitialFailedToLoad(m); };
  e.OnAdOpening += [this] { HandleInterstitialOpened(); };
  e.OnAdClosed += [this] { HandleInterstitialClosed(); };
  e.OnAdLeavingApplication += [this] { HandleInterstitialLeftApplication(); };
  engine::Trace::Get().Emit("ad_request", [&] { return engine::Trace::Fields{{"kind", "interstitial"}}; });
  _interstitialAd->LoadAd(CreateAdRequest());
}

void AdmobService::InitRewardBasedVideo() {
  // The network owns this object and it serves every video. Its handlers are therefore attached
  // once here and not in RequestRewardBasedVideo, where each reload would add another set and one
  // event would be handled several times.
  _rewardBasedVideoAd = &_network->RewardedVideo();
  sdk::ads::RewardedVideoEvents& e = _rewardBasedVideoAd->events();
  e.OnAdLoaded += [this] { HandleRewardBasedVideoLoaded(); };
  e.OnAdFailedToLoad += [this](const std::string& m) { HandleRewardBasedVideoFailedToLoad(m); };
  e.OnAdOpening += [this] { HandleRewardBasedVideoOpened(); };
  e.OnAdStarted += [this] { HandleRewardBasedVideoStarted(); };
  e.OnAdRewarded += [this] { HandleRewardBasedVideoRewarded(); };
  e.OnAdClosed += [this] { HandleRewardBasedVideoClosed(); };
  e.OnAdLeavingApplication += [this] { HandleRewardBasedVideoLeftApplication(); };
}

void AdmobService::RequestRewardBasedVideo() {
  engine::Trace::Get().Emit("ad_request", [&] { return engine::Trace::Fields{{"kind", "rewarded_video"}}; });
  // The ad id goes with each load, unlike the other two kinds, which get theirs when they are
  // created.
  _rewardBasedVideoAd->LoadAd(CreateAdRequest(), _rewardedVideoId);
}

void AdmobService::RequestBanner() {
  // A banner already ended by DestroyBanner must not be destroyed a second time. The flag is
  // cleared below because it describes the held object, which is now a new one.
  if (_bannerAd && !_bannerDestroyed) _bannerAd->Destroy();
  _bannerAd = _network->CreateBanner(_bannerId, sdk::ads::AdSize::Banner, sdk::ads::AdPosition::Bottom);
  _bannerDestroyed = false;
  sdk::ads::AdEvents& e = _bannerAd->events();
  e.OnAdLoaded += [this] { HandleOnAdLoaded(); };
  e.OnAdFailedToLoad += [this](const std::string& m) { HandleOnAdFailedToLoad(m); };
  e.OnAdOpening += [this] { HandleOnAdOpened(); };
  e.OnAdClosed += [this] { HandleOnAdClosed(); };
  e.OnAdLeavingApplication += [this] { HandleOnAdLeavingApplication(); };
  engine::Trace::Get().Emit("ad_request", [&] { return engine::Trace::Fields{{"kind", "banner"}}; });
  _bannerAd->LoadAd(CreateAdRequest());
  // Shown at once; the strip fills when the load arrives.
  _bannerAd->Show();
}

bool AdmobService::ShowInterstitial() {
  // Asks the ad itself and not IsInterstitialReady, whose answer in the editor is true even with
  // nothing loaded. A true result here means that Show was really called.
  if (_interstitialAd && _interstitialAd->IsLoaded()) {
    engine::Trace::Get().Emit("ad_show", [&] {
      return engine::Trace::Fields{{"kind", "interstitial"}, {"shown", true}};
    });
    _interstitialAd->Show();
    return true;
  }
  engine::Trace::Get().Emit("ad_show", [&] {
    return engine::Trace::Fields{{"kind", "interstitial"}, {"shown", false}};
  });
  RequestInterstitial();
  return false;
}

void AdmobService::ShowRewardBasedVideo() {
  if (IsRewardedVideoReady()) {
    engine::Trace::Get().Emit("ad_show", [&] {
      return engine::Trace::Fields{{"kind", "rewarded_video"}, {"shown", true}};
    });
    _rewardBasedVideoAd->Show();
    return;
  }
  engine::Trace::Get().Emit("ad_show", [&] {
    return engine::Trace::Fields{{"kind", "rewarded_video"}, {"shown", false}};
  });
  // Nothing is shown when this load arrives; the caller has to ask again.
  RequestRewardBasedVideo();
}

void AdmobService::ShowBanner() {
  // Before Init and after DestroyBanner this does nothing and leaves no trace event; HideBanner
  // and DestroyBanner are guarded in the same way.
  if (!HasBanner()) return;
  engine::Trace::Get().Emit("banner", [&] { return engine::Trace::Fields{{"shown", true}}; });
  _bannerAd->Show();
}

void AdmobService::HideBanner() {
  if (!HasBanner()) return;
  engine::Trace::Get().Emit("banner", [&] { return engine::Trace::Fields{{"shown", false}}; });
  _bannerAd->Hide();
}

void AdmobService::DestroyBanner() {
  if (!HasBanner()) return;
  engine::Trace::Get().Emit("banner_destroyed");
  _bannerAd->Destroy();
  // The ended object stays held until RequestBanner replaces it, so this flag alone tells a dead
  // banner from a live one.
  _bannerDestroyed = true;
}

bool AdmobService::IsRewardedVideoReady() const {
  // The null check covers calls made before Init. In the editor the result is true even with
  // nothing loaded, and ShowRewardBasedVideo then calls Show instead of requesting a load.
  if (_rewardBasedVideoAd && _rewardBasedVideoAd->IsLoaded()) return true;
  return engine::Application::isEditor();
}

bool AdmobService::IsInterstitialReady() const {
  if (_interstitialAd && _interstitialAd->IsLoaded()) return true;
  return engine::Application::isEditor();
}

// Ready means here that a banner object exists, not that its load has arrived.
bool AdmobService::IsBannerReady() const { return _bannerAd != nullptr || engine::Application::isEditor(); }

void AdmobService::CheckReward() {
  const bool rewarded = _isRewardedVideoCompleted;
  // Cleared before the dispatch, so that a reward counts for one video only. Example: a rewarded
  // video sets the flag, and this call reads true and sends the completed signal; if the next
  // video closes without a reward, its call reads false and sends the closed signal.
  _isRewardedVideoCompleted = false;
  engine::Trace::Get().Emit("video_outcome", [&] { return engine::Trace::Fields{{"rewarded", rewarded}}; });
  if (rewarded) {
    rewardBaseVideoCompletedSignal->Dispatch();
  } else {
    closedVideoSignal->Dispatch();
  }
}

// --- SDK events -----------------------------------------------------------------

void AdmobService::HandleOnAdLoaded() { LogEvent("HandleOnAdLoaded", "HandleAdLoaded event received"); }

void AdmobService::HandleOnAdFailedToLoad(const std::string& message) {
  // The joined string is a temporary that lives until LogEvent returns, so LogEvent may use the
  // view but must not keep it.
  LogEvent("HandleOnAdFailedToLoad", "HandleFailedToReceiveAd event received with message: " + message);
}

void AdmobService::HandleOnAdOpened() { LogEvent("HandleOnAdOpened", "HandleAdOpened event received"); }

void AdmobService::HandleOnAdClosed() { LogEvent("HandleOnAdClosed", "HandleAdClosed event received"); }

void AdmobService::HandleOnAdLeavingApplication() {
  LogEvent("HandleOnAdLeavingApplication", "HandleAdLeavingApplication event received");
}

void AdmobService::HandleInterstitialLoaded() {
  LogEvent("HandleInterstitialLoaded", "HandleInterstitialLoaded event received.");
}

void AdmobService::HandleInterstitialFailedToLoad(const std::string& message) {
  // A failed load is only logged. The next request comes from a caller or from ShowInterstitial
  // finding nothing loaded.
  LogEvent("HandleInterstitialFailedToLoad",
           "HandleInterstitialFailedToLoad event received with message: " + message);
}

void AdmobService::HandleInterstitialOpened() {
  LogEvent("HandleInterstitialOpened", "HandleInterstitialOpened event received");
}

void AdmobService::HandleInterstitialClosed() {
  LogEvent("HandleInterstitialClosed", "HandleInterstitialClosed event received");
  RequestInterstitial();
}

void AdmobService::HandleInterstitialLeftApplication() {
  LogEvent("HandleInterstitialLeftApplication", "HandleInterstitialLeftApplication event received");
}

void AdmobService::HandleRewardBasedVideoLoaded() {
  LogEvent("HandleRewardBasedVideoLoaded", "HandleRewardBasedVideoLoaded event received");
}

void AdmobService::HandleRewardBasedVideoFailedToLoad(const std::string& message) {
  LogEvent("HandleRewardBasedVideoFailedToLoad",
           "HandleRewardBasedVideoFailedToLoad event received with message: " + message);
}

void AdmobService::HandleRewardBasedVideoOpened() {
  LogEvent("HandleRewardBasedVideoOpened", "HandleRewardBasedVideoOpened event received");
}

void AdmobService::HandleRewardBasedVideoStarted() {
  LogEvent("HandleRewardBasedVideoStarted", "HandleRewardBasedVideoStarted event received");
}

void AdmobService::HandleRewardBasedVideoRewarded() {
  // No signal goes out yet; the flag waits for the check that follows the close.
  _isRewardedVideoCompleted = true;
  LogEvent("HandleRewardBasedVideoRewarded", "HandleRewardBasedVideoRewarded event received");
}

void AdmobService::HandleRewardBasedVideoClosed() {
  // Requested before the close is logged, so the next ad_request comes ahead of this ad_event in
  // the trace. Loading does not touch the reward flag.
  RequestRewardBasedVideo();
  LogEvent("HandleRewardBasedVideoClosed", "HandleRewardBasedVideoClosed event received");
  // The outcome is not decided at once: a reward event that arrives after the close but before
  // this task runs still counts as a reward.
  taskService->Add(*GameRoot::Instance(), 0.1f, [this] { CheckReward(); });
}

void AdmobService::HandleRewardBasedVideoLeftApplication() {
  LogEvent("HandleRewardBasedVideoLeftApplication", "HandleRewardBasedVideoLeftApplication event received");
}

}  // namespace gyrel
