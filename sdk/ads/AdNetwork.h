#pragma once
// The desktop's own ad network, standing where a phone's ads SDK would. It
// fills requests with test ads of its own: a load completes after a set
// latency and fills at a set rate (or fails with a message); a loaded ad
// expires after a while. Events wait in a queue and are raised from
// Advance, which the game calls once a frame on the main thread. Shown ads
// appear on the presenter (the game's ad screen); with none, a full-screen
// ad opens and closes at once without a reward.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "sdk/ads/IAdNetwork.h"
#include "sdk/ads/IAdPresenter.h"

namespace sdk::ads {

/// How the network fills requests.
struct AdNetworkSettings {
  /// Seconds from a load's start to its outcome.
  float latencySeconds = 1.0f;
  /// Share of loads that fill, 0…1.
  float fillRate = 1.0f;
  /// Seconds a loaded ad stays ready before it expires (0: never).
  float expirySeconds = 3600.0f;
  /// Exact latencies and fills spread evenly by the fill rate (tests); else
  /// latencies vary by ±50 % and each fill is drawn at random.
  bool deterministic = false;
  /// Seeds the random draws (0: a fresh seed each run).
  uint32_t seed = 0;
  /// Seconds before an interstitial's close control works.
  float interstitialCloseAfterSeconds = 5.0f;
  /// Seconds a rewarded video plays before the reward is earned.
  float rewardedVideoSeconds = 15.0f;
};

class AdNetwork final : public IAdNetwork {
 public:
  AdNetwork();
  ~AdNetwork() override;
  AdNetwork(const AdNetwork&) = delete;
  AdNetwork& operator=(const AdNetwork&) = delete;

  void Configure(const AdNetworkSettings& settings);
  const AdNetworkSettings& settings() const { return _settings; }
  /// The screen ads show on (null: none).
  void SetPresenter(IAdPresenter* presenter) { _presenter = presenter; }
  IAdPresenter* presenter() const { return _presenter; }

  // --- IAdNetwork -------------------------------------------------------------
  void Initialize(const std::string& appId) override;
  void SetiOSAppPauseOnBackground(bool pause) override { _pauseOnBackground = pause; }
  std::unique_ptr<IBannerView> CreateBanner(const std::string& unitId, AdSize size,
                                            AdPosition position) override;
  std::unique_ptr<IInterstitialAd> CreateInterstitial(const std::string& unitId) override;
  IRewardedVideoAd& RewardedVideo() override;

  /// Moves the network's clock on by `seconds` of real time: loads finish,
  /// loaded ads expire, and the queued events are raised (main thread).
  void Advance(float seconds);

  // --- For tests and the trace --------------------------------------------------
  bool initialized() const { return _initialized; }
  const std::string& appId() const { return _appId; }
  bool pauseOnBackground() const { return _pauseOnBackground; }
  /// The next `count` loads of `format` fail with `message`, whatever the fill rate.
  void FailNextLoads(AdFormat format, int count, std::string message = "No fill");
  /// Every loaded ad of `format` expires now (it stops being ready; no event says so).
  void ExpireLoaded(AdFormat format);
  /// Loads started so far, of one kind.
  int loadsStarted(AdFormat format) const { return _loadsStarted[static_cast<int>(format)]; }
  /// The test devices of the last request, of one kind.
  const AdRequest& lastRequest(AdFormat format) const { return _lastRequest[static_cast<int>(format)]; }
  /// Seconds on the network's clock.
  double now() const { return _now; }

  // --- For the ad objects ---------------------------------------------------------
  class Ad;
  /// Queues an event of `ad`; it is dropped if the ad is destroyed or gone when its turn comes.
  void Post(Ad& ad, std::function<void()> raise);
  /// The network's one copy of a unit id, kept for the network's life.
  const std::string& UnitId(const std::string& unitId);
  /// Starts a load of `ad`: its outcome is decided now and arrives after the latency.
  void StartLoad(Ad& ad, const AdRequest& request);
  void Register(Ad* ad);
  void Unregister(Ad* ad);

 private:
  bool DecideFill(AdFormat format, std::string& message);
  float DecideLatency();

  AdNetworkSettings _settings;
  IAdPresenter* _presenter = nullptr;
  bool _initialized = false;
  bool _pauseOnBackground = false;
  std::string _appId;
  double _now = 0;
  double _fillCredit = 0;
  std::mt19937 _random;
  int _failNext[3] = {0, 0, 0};
  std::string _failMessage[3];
  int _loadsStarted[3] = {0, 0, 0};
  AdRequest _lastRequest[3];
  std::vector<Ad*> _ads;
  struct Pending {
    Ad* ad;  // null once the ad is gone
    std::function<void()> raise;
  };
  std::vector<Pending> _events;
  std::deque<std::string> _unitIds;
  std::unique_ptr<IRewardedVideoAd> _rewardedVideo;
};

}  // namespace sdk::ads
