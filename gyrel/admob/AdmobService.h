#pragma once
// The ad service. On the desktop there is no ad network: this stand-in keeps
// the service's contract — requests load at once, a shown rewarded video is
// watched to its end (or closed early when `rewardVideos` is false), and the
// outcome becomes one of the two video signals 0.1 s of game time after the
// video closes — and records every call.

#include <string>

namespace engine {
class Injector;
}

namespace gyrel {

class TaskService;
class RewardBaseVideoCompletedSignal;
class ClosedVideoSignal;

class AdmobService {
 public:
  void Inject(engine::Injector& injector);

  /// Reads the ad ids, starts the ad network, requests the first ads.
  void Init();
  void RequestInterstitial();
  void RequestRewardBasedVideo();
  void RequestBanner();
  /// Shows a loaded interstitial (true), or requests one (false).
  bool ShowInterstitial();
  void ShowRewardBasedVideo();
  void ShowBanner();
  void HideBanner();
  void DestroyBanner();
  bool IsInterstitialReady() const { return _interstitialLoaded; }
  bool IsRewardedVideoReady() const { return _videoLoaded; }
  bool IsBannerReady() const { return _hasBanner; }
  /// Whether a banner view is held.
  bool HasBanner() const { return _hasBanner && !_bannerDestroyed; }
  bool bannerVisible() const { return _bannerVisible; }
  /// Turns the reward flag into one of the two video signals.
  void CheckReward();

  TaskService* taskService = nullptr;
  RewardBaseVideoCompletedSignal* rewardBaseVideoCompletedSignal = nullptr;
  ClosedVideoSignal* closedVideoSignal = nullptr;

  /// Stand-in behaviour: whether rewarded videos are watched to the reward.
  bool rewardVideos = true;
  /// Stand-in behaviour: whether requests for rewarded videos ever load.
  bool videosAvailable = true;

 private:
  std::string _appId, _interstitialId, _rewardedVideoId, _bannerId;
  bool _isRewardedVideoCompleted = false;
  bool _interstitialLoaded = false;
  bool _videoLoaded = false;
  bool _hasBanner = false;
  bool _bannerDestroyed = false;
  bool _bannerVisible = false;
};

}  // namespace gyrel
