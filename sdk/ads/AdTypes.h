#pragma once
// What the game hands to an ad network and what comes back: requests, sizes,
// positions and the events an ad object raises. A phone's ads SDK stands
// behind the same shapes (IAdNetwork.h).

#include <functional>
#include <string>
#include <vector>

namespace sdk::ads {

/// One ad load's request: the devices that must only ever get test ads, nothing else.
struct AdRequest {
  std::vector<std::string> testDevices;
};

/// The standard banner size (a strip across the bottom of the screen).
enum class AdSize { Banner };
/// Where a banner is anchored.
enum class AdPosition { Bottom };
/// The three kinds of ad.
enum class AdFormat { Banner, Interstitial, RewardedVideo };

/// An event with listeners added by `+=`; every listener hears every raise,
/// so a second subscription of a handler makes it run twice.
template <class... Args>
class AdEvent {
 public:
  using Listener = std::function<void(Args...)>;
  AdEvent& operator+=(Listener l) {
    _listeners.push_back(std::move(l));
    return *this;
  }
  void Raise(Args... args) const {
    // A listener may add listeners; those hear the next raise.
    const size_t n = _listeners.size();
    for (size_t i = 0; i < n; ++i) _listeners[i](args...);
  }
  size_t listenerCount() const { return _listeners.size(); }

 private:
  std::vector<Listener> _listeners;
};

/// The events of a banner or an interstitial.
struct AdEvents {
  AdEvent<> OnAdLoaded;
  /// With the network's failure message.
  AdEvent<const std::string&> OnAdFailedToLoad;
  AdEvent<> OnAdOpening;
  AdEvent<> OnAdClosed;
  AdEvent<> OnAdLeavingApplication;
};

/// The events of the rewarded video: those of every ad, plus its start and the reward.
struct RewardedVideoEvents : AdEvents {
  AdEvent<> OnAdStarted;
  AdEvent<> OnAdRewarded;
};

}  // namespace sdk::ads
