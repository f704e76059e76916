#pragma once
// The screen the ad network shows its test ads on: the banner strip at the
// bottom, and the full-screen card of an interstitial (closable after a few
// seconds) or a rewarded video (a countdown that earns the reward when it
// runs out; closable early without it). While a card shows it holds the
// game scene, so nothing of the game moves, and only this screen runs.
// It also moves the ad network's clock on every frame, which is when the
// network's events reach the game. In headless runs a viewer stands in for
// the player: "watch" sees every ad to its end, "skip" closes each as soon
// as it can.

#include <string>

#include "engine/app/SceneHold.h"
#include "engine/core/Component.h"
#include "gyrel/view/PhaseOrder.h"
#include "sdk/ads/IAdPresenter.h"

namespace engine {
class Button;
class Image;
class Object;
class Text;
class UiEventSystem;
}  // namespace engine
namespace sdk::ads {
class AdNetwork;
}

namespace gyrel {

/// The ad screen on the UI.
class AdScreen final : public engine::ComponentT<AdScreen>,
                       public sdk::ads::IAdPresenter,
                       public engine::SceneHold {
 public:
  static constexpr const char* kTypeName = "AdScreen";
  /// Who closes the ads: the player, or a headless viewer.
  enum class Viewer { Player, Watch, Skip };

  // --- Authored -------------------------------------------------------------
  engine::Object* banner = nullptr;
  engine::Object* card = nullptr;
  engine::Text* cardKind = nullptr;
  engine::Text* countdownText = nullptr;
  engine::Image* countdownFill = nullptr;
  engine::Button* closeButton = nullptr;
  engine::Text* closeLabel = nullptr;
  engine::UiEventSystem* eventSystem = nullptr;

  Viewer viewer = Viewer::Player;

  AdScreen() = default;
  AdScreen(const AdScreen& other);
  void VisitFields(engine::FieldVisitor& v) override;
  uint32_t Phases() const override { return engine::kPhaseUpdate; }
  int Order() const override { return order::kAds; }
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  /// While the window is away the card is not seen: its time stands still.
  void OnApplicationPause(bool paused) override { _away = paused; }

  // --- The ad network's screen -------------------------------------------------
  void SetBanner(bool shown, bool loaded, const std::string& unitId) override;
  void PresentFullScreen(const sdk::ads::FullScreenAd& ad, sdk::ads::IFullScreenAdViewer& viewer) override;
  void Withdraw(sdk::ads::IFullScreenAdViewer& viewer) override;

  // --- Holding the scene ------------------------------------------------------------
  bool Holding() const override { return _viewer != nullptr; }
  void HeldFrame(float unscaledSeconds) override;

  /// The close control: closes the card if it may close now.
  void CloseButton();
  /// Whether the card's close control works now.
  bool Closable() const;
  /// The full-screen ad showing now, if any.
  const sdk::ads::FullScreenAd* showing() const { return _viewer ? &_ad : nullptr; }
  /// Seconds the current card has been up.
  float shownSeconds() const { return _shownSeconds; }

  /// Reads "watch", "skip" or "player"; false for anything else.
  static bool ParseViewer(const std::string& name, Viewer& out);

 private:
  void Close();
  void ShowCountdown();

  sdk::ads::AdNetwork* _network = nullptr;
  sdk::ads::IFullScreenAdViewer* _viewer = nullptr;
  sdk::ads::FullScreenAd _ad;
  float _shownSeconds = 0;
  bool _rewarded = false;
  int _shownWholeSeconds = -1;
  bool _bannerShown = false;
  bool _away = false;
};

}  // namespace gyrel
