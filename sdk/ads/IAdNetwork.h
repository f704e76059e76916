#pragma once
// The ads SDK as the game sees it: start it with the app id, make banner
// views and interstitials, reach the one rewarded-video object, load them
// with requests, ask whether they are ready, show, hide and destroy them.
// Every event is raised on the main thread. The desktop build's own network
// (AdNetwork.h) implements it; a phone's SDK can implement it in its place.

#include <memory>
#include <string>

#include "sdk/ads/AdTypes.h"

namespace sdk::ads {

/// A banner view: shown or hidden at its anchor whether or not it has loaded.
class IBannerView {
 public:
  virtual ~IBannerView() = default;
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  /// Ends the view: it shows nothing and raises no event again.
  virtual void Destroy() = 0;
  virtual AdEvents& events() = 0;
};

/// One interstitial: loaded once, shown once.
class IInterstitialAd {
 public:
  virtual ~IInterstitialAd() = default;
  virtual void LoadAd(const AdRequest& request) = 0;
  /// Loaded and not yet closed or expired (an ad on screen counts as loaded).
  virtual bool IsLoaded() const = 0;
  /// Shows it full screen if loaded and not already on screen; else nothing.
  virtual void Show() = 0;
  virtual void Destroy() = 0;
  virtual AdEvents& events() = 0;
};

/// The application's one rewarded-video object, reloaded for each video.
class IRewardedVideoAd {
 public:
  virtual ~IRewardedVideoAd() = default;
  virtual void LoadAd(const AdRequest& request, const std::string& unitId) = 0;
  virtual bool IsLoaded() const = 0;
  /// Shows the loaded video full screen; else nothing.
  virtual void Show() = 0;
  virtual RewardedVideoEvents& events() = 0;
};

/// The ads SDK.
class IAdNetwork {
 public:
  virtual ~IAdNetwork() = default;
  virtual void Initialize(const std::string& appId) = 0;
  /// Phones only: whether the app pauses while a full-screen ad covers it.
  virtual void SetiOSAppPauseOnBackground(bool pause) = 0;
  virtual std::unique_ptr<IBannerView> CreateBanner(const std::string& unitId, AdSize size,
                                                    AdPosition position) = 0;
  virtual std::unique_ptr<IInterstitialAd> CreateInterstitial(const std::string& unitId) = 0;
  /// The one rewarded-video object (it lives as long as the network).
  virtual IRewardedVideoAd& RewardedVideo() = 0;
};

}  // namespace sdk::ads
