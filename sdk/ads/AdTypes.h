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
    // The first listener is kept in place: an ad made in play, heard by the
    // one service that asked for it, takes nothing from the heap for it.
    if (_count == 0) {
      _first = std::move(l);
    } else {
      _more.push_back(std::move(l));
    }
    ++_count;
    return *this;
  }
  void Raise(Args... args) const {
    // A listener may add listeners; those hear the next raise.
    const size_t n = _count;
    for (size_t i = 0; i < n; ++i) (i == 0 ? _first : _more[i - 1])(args...);
  }
  size_t listenerCount() const { return _count; }

 private:
  Listener _first;
  std::vector<Listener> _more;
  size_t _count = 0;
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
