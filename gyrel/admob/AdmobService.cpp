#include "gyrel/admob/AdmobService.h"

#include "engine/wiring/Injector.h"
#include "gyrel/root/AdmobConfig.h"
#include "gyrel/root/GameRoot.h"
#include "gyrel/service/StandIn.h"
#include "gyrel/service/TaskService.h"
#include "gyrel/signals/ClosedVideoSignal.h"
#include "gyrel/signals/RewardBaseVideoCompletedSignal.h"

namespace gyrel {

void AdmobService::Inject(engine::Injector& injector) {
  taskService = &injector.Get<TaskService>();
  rewardBaseVideoCompletedSignal = &injector.Get<RewardBaseVideoCompletedSignal>();
  closedVideoSignal = &injector.Get<ClosedVideoSignal>();
}

void AdmobService::Init() {
  const AdmobConfig& config = *GameRoot::Instance()->AdmobConfig;
  _appId = config.admobID;
  _interstitialId = config.intersitialID;
  _rewardedVideoId = config.videoID;
  _bannerId = config.bannerID;
  RecordServiceCall("AdmobService", "Init");
  RequestInterstitial();
  RequestRewardBasedVideo();
  RequestBanner();
}

void AdmobService::RequestInterstitial() {
  RecordServiceCall("AdmobService", "RequestInterstitial");
  _interstitialLoaded = true;
}

void AdmobService::RequestRewardBasedVideo() {
  RecordServiceCall("AdmobService", "RequestRewardBasedVideo");
  _videoLoaded = videosAvailable;
}

void AdmobService::RequestBanner() {
  RecordServiceCall("AdmobService", "RequestBanner");
  _hasBanner = true;
  _bannerDestroyed = false;
  // A new banner shows itself as soon as it is made.
  _bannerVisible = true;
}

bool AdmobService::ShowInterstitial() {
  if (_interstitialLoaded) {
    RecordServiceCall("AdmobService", "ShowInterstitial", {{"shown", true}});
    _interstitialLoaded = false;
    // Closed at once on the desktop: ask for the next one as a closed ad does.
    RequestInterstitial();
    return true;
  }
  RecordServiceCall("AdmobService", "ShowInterstitial", {{"shown", false}});
  RequestInterstitial();
  return false;
}

void AdmobService::ShowRewardBasedVideo() {
  if (!_videoLoaded) {
    RecordServiceCall("AdmobService", "ShowRewardBasedVideo", {{"shown", false}});
    RequestRewardBasedVideo();
    return;
  }
  RecordServiceCall("AdmobService", "ShowRewardBasedVideo", {{"shown", true}, {"rewarded", rewardVideos}});
  _videoLoaded = false;
  _isRewardedVideoCompleted = rewardVideos;
  // The video closed: request the next one and report the outcome shortly after.
  RequestRewardBasedVideo();
  taskService->Add(*GameRoot::Instance(), 0.1f, [this] { CheckReward(); });
}

void AdmobService::ShowBanner() {
  if (!HasBanner()) return;
  if (!_bannerVisible) RecordServiceCall("AdmobService", "ShowBanner");
  _bannerVisible = true;
}

void AdmobService::HideBanner() {
  if (!HasBanner()) return;
  if (_bannerVisible) RecordServiceCall("AdmobService", "HideBanner");
  _bannerVisible = false;
}

void AdmobService::DestroyBanner() {
  RecordServiceCall("AdmobService", "DestroyBanner");
  _bannerDestroyed = true;
  _bannerVisible = false;
}

void AdmobService::CheckReward() {
  if (_isRewardedVideoCompleted) {
    _isRewardedVideoCompleted = false;
    rewardBaseVideoCompletedSignal->Dispatch();
  } else {
    closedVideoSignal->Dispatch();
  }
}

}  // namespace gyrel
