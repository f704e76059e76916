#include "sdk/ads/AdNetwork.h"

#include <algorithm>
#include <cassert>

#include "engine/core/BlockPool.h"

namespace sdk::ads {

namespace {
int Index(AdFormat f) { return static_cast<int>(f); }
}  // namespace

// --- One ad object's load and show -------------------------------------------------

/// What every ad object shares: its load, its readiness and expiry, and a
/// full-screen showing. Events go through the network's queue.
class AdNetwork::Ad : public IFullScreenAdViewer {
 public:
  enum class State { Idle, Loading, Loaded, Failed, Showing, Destroyed };

  Ad(AdNetwork& network, AdFormat format, const std::string& unitId)
      : network(network), format(format), unitId(&network.UnitId(unitId)) {
    network.Register(this);
  }
  ~Ad() override {
    // A showing ad leaves the screen with its object; its queued events go with it.
    if (state == State::Showing && network.presenter()) network.presenter()->Withdraw(*this);
    network.Unregister(this);
  }
  Ad(const Ad&) = delete;
  Ad& operator=(const Ad&) = delete;

  virtual AdEvents& adEvents() = 0;
  /// The ad became ready or stopped being ready.
  virtual void LoadedChanged() {}

  void BeginLoad(const AdRequest& request) {
    if (state == State::Destroyed || state == State::Showing) return;
    const bool wasLoaded = state == State::Loaded;
    network.StartLoad(*this, request);
    if (wasLoaded) LoadedChanged();
  }
  // An ad on screen still counts as loaded until it closes: the game may
  // check its ads while one shows, and must not replace the one showing.
  bool Loaded() const { return state == State::Loaded || state == State::Showing; }

  /// Moves the ad's load and expiry to the network's time `now`.
  void Tick(double now) {
    if (state == State::Loading && now >= loadDoneAt) {
      if (willFill) {
        state = State::Loaded;
        const float expiry = network.settings().expirySeconds;
        expiresAt = expiry > 0 ? now + expiry : 0;
        network.Post(*this, [this] { adEvents().OnAdLoaded.Raise(); });
      } else {
        state = State::Failed;
        network.Post(*this, [this, m = failMessage] { adEvents().OnAdFailedToLoad.Raise(m); });
      }
      LoadedChanged();
    } else if (state == State::Loaded && expiresAt > 0 && now >= expiresAt) {
      state = State::Idle;
      LoadedChanged();
    }
  }

  void ShowFullScreen(float closableAfter, float rewardAfter) {
    if (state != State::Loaded) return;
    state = State::Showing;
    network.Post(*this, [this] { adEvents().OnAdOpening.Raise(); });
    FullScreenAd ad{format, *unitId, closableAfter, rewardAfter};
    if (IAdPresenter* p = network.presenter()) {
      p->PresentFullScreen(ad, *this);
    } else {
      Closed();  // nowhere to show it: it opens and closes at once
    }
  }

  void MarkDestroyed() {
    if (state == State::Showing && network.presenter()) network.presenter()->Withdraw(*this);
    state = State::Destroyed;  // its queued events are dropped from now on
    LoadedChanged();
  }

  // IFullScreenAdViewer: the presenter reports what the viewer did.
  void Started() override {}
  void Rewarded() override {}
  void Closed() override {
    if (state != State::Showing) return;
    state = State::Idle;  // a shown ad is used up
    network.Post(*this, [this] { adEvents().OnAdClosed.Raise(); });
  }

  AdNetwork& network;
  const AdFormat format;
  /// The network's copy of the unit id (kept there once for every ad of that unit).
  const std::string* unitId;
  State state = State::Idle;
  double loadDoneAt = 0;
  double expiresAt = 0;
  bool willFill = false;
  std::string failMessage;
};

namespace {

class BannerView final : public IBannerView {
 public:
  GYREL_POOLED_NEW
  BannerView(AdNetwork& n, const std::string& unitId) : _ad(*this, n, unitId) {}
  ~BannerView() override {
    if (_shown && _ad.state != AdNetwork::Ad::State::Destroyed) Present(false);
  }
  void LoadAd(const AdRequest& r) override { _ad.BeginLoad(r); }
  void Show() override {
    if (_ad.state == AdNetwork::Ad::State::Destroyed) return;
    _shown = true;
    Present(true);
  }
  void Hide() override {
    if (_ad.state == AdNetwork::Ad::State::Destroyed) return;
    _shown = false;
    Present(false);
  }
  void Destroy() override {
    if (_ad.state == AdNetwork::Ad::State::Destroyed) return;
    Present(false);
    _shown = false;
    _ad.MarkDestroyed();
  }
  AdEvents& events() override { return _events; }

 private:
  struct Inner final : AdNetwork::Ad {
    Inner(BannerView& view, AdNetwork& n, const std::string& unitId)
        : Ad(n, AdFormat::Banner, unitId), view(view) {}
    AdEvents& adEvents() override { return view._events; }
    void LoadedChanged() override {
      if (view._shown && state != State::Destroyed) view.Present(true);
    }
    BannerView& view;
  };
  void Present(bool shown) {
    if (IAdPresenter* p = _ad.network.presenter()) p->SetBanner(shown, _ad.Loaded(), *_ad.unitId);
  }
  AdEvents _events;
  bool _shown = false;
  Inner _ad;
};

class InterstitialAd final : public IInterstitialAd {
 public:
  // An interstitial is used once and a new one made for the next: its block
  // comes back from the pool, so one made in play takes nothing from the heap.
  GYREL_POOLED_NEW
  InterstitialAd(AdNetwork& n, const std::string& unitId) : _ad(*this, n, unitId) {}
  void LoadAd(const AdRequest& r) override { _ad.BeginLoad(r); }
  bool IsLoaded() const override { return _ad.Loaded(); }
  void Show() override {
    _ad.ShowFullScreen(_ad.network.settings().interstitialCloseAfterSeconds, 0);
  }
  void Destroy() override { _ad.MarkDestroyed(); }
  AdEvents& events() override { return _events; }

 private:
  struct Inner final : AdNetwork::Ad {
    Inner(InterstitialAd& owner, AdNetwork& n, const std::string& unitId)
        : Ad(n, AdFormat::Interstitial, unitId), owner(owner) {}
    AdEvents& adEvents() override { return owner._events; }
    InterstitialAd& owner;
  };
  AdEvents _events;
  Inner _ad;
};

class RewardedVideoAd final : public IRewardedVideoAd {
 public:
  explicit RewardedVideoAd(AdNetwork& n) : _ad(*this, n) {}
  void LoadAd(const AdRequest& r, const std::string& unitId) override {
    _ad.unitId = &_ad.network.UnitId(unitId);
    _ad.BeginLoad(r);
  }
  bool IsLoaded() const override { return _ad.Loaded(); }
  void Show() override { _ad.ShowFullScreen(0, _ad.network.settings().rewardedVideoSeconds); }
  RewardedVideoEvents& events() override { return _events; }

 private:
  struct Inner final : AdNetwork::Ad {
    Inner(RewardedVideoAd& owner, AdNetwork& n) : Ad(n, AdFormat::RewardedVideo, ""), owner(owner) {}
    AdEvents& adEvents() override { return owner._events; }
    void Started() override {
      if (state == State::Showing) network.Post(*this, [this] { owner._events.OnAdStarted.Raise(); });
    }
    void Rewarded() override {
      if (state == State::Showing) network.Post(*this, [this] { owner._events.OnAdRewarded.Raise(); });
    }
    RewardedVideoAd& owner;
  };
  RewardedVideoEvents _events;
  Inner _ad;
};

}  // namespace

// --- The network -------------------------------------------------------------------

AdNetwork::AdNetwork() { Configure(AdNetworkSettings{}); }
AdNetwork::~AdNetwork() { _rewardedVideo.reset(); }

void AdNetwork::Configure(const AdNetworkSettings& settings) {
  _settings = settings;
  _settings.fillRate = std::clamp(_settings.fillRate, 0.0f, 1.0f);
  _random.seed(settings.seed != 0 ? settings.seed : std::random_device{}());
  _fillCredit = 0;
}

void AdNetwork::Initialize(const std::string& appId) {
  _appId = appId;
  _initialized = true;
}

std::unique_ptr<IBannerView> AdNetwork::CreateBanner(const std::string& unitId, AdSize, AdPosition) {
  return std::make_unique<BannerView>(*this, unitId);
}

std::unique_ptr<IInterstitialAd> AdNetwork::CreateInterstitial(const std::string& unitId) {
  return std::make_unique<InterstitialAd>(*this, unitId);
}

IRewardedVideoAd& AdNetwork::RewardedVideo() {
  if (!_rewardedVideo) _rewardedVideo = std::make_unique<RewardedVideoAd>(*this);
  return *_rewardedVideo;
}

void AdNetwork::Register(Ad* ad) { _ads.push_back(ad); }

void AdNetwork::Unregister(Ad* ad) {
  _ads.erase(std::remove(_ads.begin(), _ads.end(), ad), _ads.end());
  for (Pending& e : _events) {
    if (e.ad == ad) e.ad = nullptr;
  }
}

void AdNetwork::Post(Ad& ad, std::function<void()> raise) { _events.push_back({&ad, std::move(raise)}); }

const std::string& AdNetwork::UnitId(const std::string& unitId) {
  for (const std::string& known : _unitIds) {
    if (known == unitId) return known;
  }
  return _unitIds.emplace_back(unitId);
}

bool AdNetwork::DecideFill(AdFormat format, std::string& message) {
  const int i = Index(format);
  if (_failNext[i] > 0) {
    --_failNext[i];
    message = _failMessage[i];
    return false;
  }
  if (!_initialized) {
    message = "Network not initialized";
    return false;
  }
  bool fill;
  if (_settings.deterministic) {
    // Fills spread evenly: a rate of 0.5 fills every second load.
    _fillCredit += _settings.fillRate;
    fill = _fillCredit >= 1.0 - 1e-9;
    if (fill) _fillCredit -= 1.0;
  } else {
    fill = std::uniform_real_distribution<float>(0, 1)(_random) < _settings.fillRate;
  }
  if (!fill) message = "No fill";
  return fill;
}

float AdNetwork::DecideLatency() {
  if (_settings.deterministic) return _settings.latencySeconds;
  return _settings.latencySeconds * std::uniform_real_distribution<float>(0.5f, 1.5f)(_random);
}

void AdNetwork::StartLoad(Ad& ad, const AdRequest& request) {
  const int i = Index(ad.format);
  ++_loadsStarted[i];
  _lastRequest[i] = request;
  ad.state = Ad::State::Loading;
  ad.willFill = DecideFill(ad.format, ad.failMessage);
  ad.loadDoneAt = _now + DecideLatency();
}

void AdNetwork::FailNextLoads(AdFormat format, int count, std::string message) {
  _failNext[Index(format)] = count;
  _failMessage[Index(format)] = std::move(message);
}

void AdNetwork::ExpireLoaded(AdFormat format) {
  for (size_t k = 0; k < _ads.size(); ++k) {
    Ad& ad = *_ads[k];
    if (ad.format != format || ad.state != Ad::State::Loaded) continue;
    ad.state = Ad::State::Idle;
    ad.LoadedChanged();
  }
}

void AdNetwork::Advance(float seconds) {
  _now += seconds;
  for (size_t k = 0; k < _ads.size(); ++k) _ads[k]->Tick(_now);
  // Events raised now may queue more (a close that starts a load); those wait for the next frame.
  // The queue keeps its room from frame to frame.
  const size_t n = _events.size();
  for (size_t k = 0; k < n; ++k) {
    Pending e = std::move(_events[k]);
    _events[k].ad = nullptr;
    if (e.ad && e.ad->state != Ad::State::Destroyed) e.raise();
  }
  _events.erase(_events.begin(), _events.begin() + static_cast<std::ptrdiff_t>(n));
}

}  // namespace sdk::ads
