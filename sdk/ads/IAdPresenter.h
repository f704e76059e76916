#pragma once
// The screen on which the desktop's ad network shows its ads: a banner strip
// at the bottom and full-screen cards. The game's UI implements it; the
// network tells it what to show and hears from it what the viewer did.

#include <string>

#include "sdk/ads/AdTypes.h"

namespace sdk::ads {

/// What the viewer did with a full-screen ad; the network turns each call into the ad's events.
class IFullScreenAdViewer {
 public:
  virtual ~IFullScreenAdViewer() = default;
  /// The video began to play (rewarded videos).
  virtual void Started() = 0;
  /// The video ran to its end: the reward is earned (rewarded videos).
  virtual void Rewarded() = 0;
  /// The ad's screen closed; nothing of this showing is called again.
  virtual void Closed() = 0;
};

/// One full-screen ad to show.
struct FullScreenAd {
  AdFormat format = AdFormat::Interstitial;
  std::string unitId;
  /// Seconds before the close control works (interstitials).
  float closableAfterSeconds = 0;
  /// Seconds the video plays before the reward is earned (rewarded videos).
  float rewardAfterSeconds = 0;
};

/// Where ads show.
class IAdPresenter {
 public:
  virtual ~IAdPresenter() = default;
  /// The banner strip: shown or not, and whether it has an ad to show.
  virtual void SetBanner(bool shown, bool loaded, const std::string& unitId) = 0;
  /// Takes the screen for `ad`; calls `viewer` as the viewer watches and closes it.
  virtual void PresentFullScreen(const FullScreenAd& ad, IFullScreenAdViewer& viewer) = 0;
  /// The ad behind `viewer` is gone: its screen closes without calling it again.
  virtual void Withdraw(IFullScreenAdViewer& viewer) = 0;
};

}  // namespace sdk::ads
