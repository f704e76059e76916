#pragma once
// The only part of the game that talks to the ads SDK. Starts it, owns one
// banner view, one interstitial and the SDK's rewarded-video object, loads
// and shows them when asked, logs every SDK event, asks for the next
// interstitial or video after one has closed, and turns the end of a
// rewarded video into one of two signals 0.1 s of game time after it
// closed. It holds no policy: when ads are asked for and shown is the game
// controller's pacing.

#include <memory>
#include <string>
#include <vector>

#include "sdk/ads/IAdNetwork.h"

namespace engine {
class Injector;
}
namespace sdk::ads {
class AdNetwork;
}

namespace gyrel {

class TaskService;
class RewardBaseVideoCompletedSignal;
class ClosedVideoSignal;

class AdmobService {
 public:
  AdmobService();
  ~AdmobService();
  void Inject(engine::Injector& injector);

  /// Reads the ad ids, starts the SDK, starts one load of each kind and shows the banner view.
  void Init();
  void RequestInterstitial();
  void RequestRewardBasedVideo();
  void RequestBanner();
  /// Shows a loaded interstitial (true); otherwise asks for a new one (false).
  bool ShowInterstitial();
  /// Shows a loaded rewarded video; otherwise asks for a new one.
  void ShowRewardBasedVideo();
  void ShowBanner();
  void HideBanner();
  /// Ends the banner view. The service keeps counting it as held for
  /// IsBannerReady, but never touches the ended view again.
  void DestroyBanner();
  bool IsInterstitialReady() const;
  bool IsRewardedVideoReady() const;
  bool IsBannerReady() const;
  /// Whether a live banner view is held (none before Init, none after DestroyBanner).
  bool HasBanner() const { return _bannerAd != nullptr && !_bannerDestroyed; }
  /// Turns the reward flag into one of the two video signals; run 0.1 s after a video closed.
  void CheckReward();

  // Banner events.
  void HandleOnAdLoaded();
  void HandleOnAdFailedToLoad(const std::string& message);
  void HandleOnAdOpened();
  void HandleOnAdClosed();
  void HandleOnAdLeavingApplication();

  /// The SDK the service talks to (the scene's ad network, or its own when the scene has none).
  sdk::ads::IAdNetwork& network() { return *_network; }

  TaskService* taskService = nullptr;
  RewardBaseVideoCompletedSignal* rewardBaseVideoCompletedSignal = nullptr;
  ClosedVideoSignal* closedVideoSignal = nullptr;

 private:
  void InitRewardBasedVideo();
  const sdk::ads::AdRequest& CreateAdRequest() const;

  void HandleInterstitialLoaded();
  void HandleInterstitialFailedToLoad(const std::string& message);
  void HandleInterstitialOpened();
  void HandleInterstitialClosed();
  void HandleInterstitialLeftApplication();
  void HandleRewardBasedVideoLoaded();
  void HandleRewardBasedVideoFailedToLoad(const std::string& message);
  void HandleRewardBasedVideoOpened();
  void HandleRewardBasedVideoStarted();
  void HandleRewardBasedVideoRewarded();
  void HandleRewardBasedVideoClosed();
  void HandleRewardBasedVideoLeftApplication();

  // Used when the scene offers no ad network (declared first: it outlives the ads it made).
  std::unique_ptr<sdk::ads::AdNetwork> _ownNetwork;
  sdk::ads::IAdNetwork* _network = nullptr;
  std::unique_ptr<sdk::ads::IInterstitialAd> _interstitialAd;
  sdk::ads::IRewardedVideoAd* _rewardBasedVideoAd = nullptr;
  std::unique_ptr<sdk::ads::IBannerView> _bannerAd;
  bool _bannerDestroyed = false;
  std::string _appId, _interstitialId, _rewardedVideoId, _bannerId;
  std::vector<std::string> _testDevices;
  sdk::ads::AdRequest _adRequest;
  bool _isRewardedVideoCompleted = false;
};

}  // namespace gyrel
