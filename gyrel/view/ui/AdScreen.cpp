/*
 * Runs one full-screen ad card at a time, plus a banner strip, on behalf of the ad network.
 * `_viewer` is the central state: PresentFullScreen sets it, Close and Withdraw clear it, and
 * while it is set the screen reports that it holds the scene. Update moves the network's clock in
 * ordinary frames and HeldFrame does so in held ones, where it also counts the card's time, grants
 * the reward, refreshes the countdown and routes taps. Awake must have registered the screen
 * before the network can present through it.
 */
#include "gyrel/view/ui/AdScreen.h"

#include <cmath>
#include <cstddef>
#include <cstdio>

#include "engine/app/Trace.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEventSystem.h"
#include "sdk/ads/AdNetwork.h"

namespace gyrel {

using engine::Trace;
using sdk::ads::AdFormat;

namespace {
// Room for the longest countdown line, "You can close this in N s".
constexpr std::size_t kCountdownTextBytes = 48;

const char* KindName(AdFormat f) {
  switch (f) {
    case AdFormat::Banner: return "banner";
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::RewardedVideo: return "rewarded_video";
  }
  return "";
}
}  // namespace

// Copies the authored references and the viewer mode only. The network, the open card and its
// timers start at their defaults, so a copy never holds the scene for a card it did not open.
AdScreen::AdScreen(const AdScreen& other)
    : ComponentT(other),
      sdk::ads::IAdPresenter(),
      engine::SceneHold(),
      banner(other.banner),
      card(other.card),
      cardKind(other.cardKind),
      countdownText(other.countdownText),
      countdownFill(other.countdownFill),
      closeButton(other.closeButton),
      closeLabel(other.closeLabel),
      eventSystem(other.eventSystem),
      viewer(other.viewer) {}

void AdScreen::VisitFields(engine::FieldVisitor& v) {
  v.ObjectRef("banner", banner, engine::kRequired);
  v.ObjectRef("card", card, engine::kRequired);
  v.Ref("cardKind", cardKind, engine::kRequired);
  v.Ref("countdownText", countdownText, engine::kRequired);
  // The one optional reference: ShowCountdown tests it for null, while the others are used
  // unchecked.
  v.Ref("countdownFill", countdownFill);
  v.Ref("closeButton", closeButton, engine::kRequired);
  v.Ref("closeLabel", closeLabel, engine::kRequired);
  v.Ref("eventSystem", eventSystem, engine::kRequired);
}

// Leaves `out` untouched when the name is unknown.
bool AdScreen::ParseViewer(const std::string& name, Viewer& out) {
  if (name == "watch") out = Viewer::Watch;
  else if (name == "skip") out = Viewer::Skip;
  else if (name == "player") out = Viewer::Player;
  else return false;
  return true;
}

// --- Life cycle ---------------------------------------------------------------------

void AdScreen::Awake() {
  _network = scene().GetService<sdk::ads::AdNetwork>();
  if (_network) _network->SetPresenter(this);
  scene().SetService<engine::SceneHold>(this);
  banner->SetActive(false);
  card->SetActive(false);
  countdownText->ReserveText(kCountdownTextBytes);
  closeLabel->ReserveText(kCountdownTextBytes);
}

void AdScreen::Start() {
  // The close control is the screen's own, not one of the game's operations.
  closeButton->handlers.clear();
  closeButton->handlers.push_back([this] { CloseButton(); });
}

void AdScreen::Update() {
  // The network's events reach the game here, on the main thread.
  if (_network) _network->Advance(scene().time().unscaledDeltaTime());
}

void AdScreen::OnDestroy() {
  // Each role is given up only if this screen still has it, so a screen that took over in the
  // meantime stays registered.
  if (_network && _network->presenter() == this) _network->SetPresenter(nullptr);
  if (scene().GetService<engine::SceneHold>() == this) scene().SetService<engine::SceneHold>(nullptr);
}

// --- The ad network's screen ------------------------------------------------------------

void AdScreen::SetBanner(bool shown, bool loaded, const std::string& unitId) {
  // The strip needs both the request and a loaded ad; a call that leaves this result unchanged
  // ends before the trace.
  const bool strip = shown && loaded;
  if (strip == _bannerShown) return;
  _bannerShown = strip;
  banner->SetActive(strip);
  Trace::Get().Emit("ad_banner_strip", [&] { return Trace::Fields{{"shown", strip}, {"unit", unitId}}; });
}

void AdScreen::PresentFullScreen(const sdk::ads::FullScreenAd& ad, sdk::ads::IFullScreenAdViewer& v) {
  if (_viewer) {
    // One card at a time: a second ad closes at once, unseen.
    v.Closed();
    return;
  }
  _ad = ad;
  _viewer = &v;
  _shownSeconds = 0;
  _rewarded = false;
  // No real countdown gives -1, so the ShowCountdown below always fills in the texts and the
  // button state, even for a card whose wait is 0.
  _shownWholeSeconds = -1;
  const bool video = ad.format == AdFormat::RewardedVideo;
  cardKind->SetText(video ? "Rewarded video" : "Interstitial");
  card->SetActive(true);
  ShowCountdown();
  Trace::Get().Emit("ad_screen_open", [&] {
    return Trace::Fields{{"kind", KindName(ad.format)}, {"unit", ad.unitId}};
  });
  if (video) _viewer->Started();
}

void AdScreen::Withdraw(sdk::ads::IFullScreenAdViewer& v) {
  // A viewer turned away while another card was up has nothing to withdraw. Unlike Close, this
  // path does not call Closed on the viewer.
  if (_viewer != &v) return;
  _viewer = nullptr;
  card->SetActive(false);
  Trace::Get().Emit("ad_screen_close", [&] {
    return Trace::Fields{{"kind", KindName(_ad.format)}, {"withdrawn", true}};
  });
}

// --- The held frame --------------------------------------------------------------------

void AdScreen::HeldFrame(float unscaledSeconds) {
  // The network's clock runs even while the window is away. It goes first because its events may
  // withdraw the card, which the next line then notices.
  if (_network) _network->Advance(unscaledSeconds);
  if (!_viewer || _away) return;
  _shownSeconds += unscaledSeconds;
  const bool video = _ad.format == AdFormat::RewardedVideo;
  // `_rewarded` makes the reward a one-time event per card, since the time condition stays true on
  // every later frame.
  if (video && !_rewarded && _shownSeconds >= _ad.rewardAfterSeconds) {
    _rewarded = true;
    _viewer->Rewarded();
    Trace::Get().Emit("ad_screen_reward", [&] { return Trace::Fields{{"shownSeconds", _shownSeconds}}; });
  }
  ShowCountdown();
  // The player's taps reach only the card, which covers everything.
  if (engine::Input* input = scene().GetService<engine::Input>()) {
    eventSystem->Route(*input);
    // A tap may have run CloseButton and ended the card, and the headless choices below must not
    // close it a second time.
    if (!_viewer) return;
  }
  switch (viewer) {
    case Viewer::Player: break;
    case Viewer::Watch:
      // A rewarded video is closable from its first frame, so watching to the end means waiting
      // for the reward; an interstitial has only its closing time to wait for.
      if (video ? _rewarded : Closable()) Close();
      break;
    case Viewer::Skip:
      if (Closable()) Close();
      break;
  }
}

bool AdScreen::Closable() const {
  if (!_viewer) return false;
  // With `closableAfterSeconds` at 5, an interstitial refuses at 4.9 s and agrees at 5.0 s.
  return _ad.format == AdFormat::RewardedVideo || _shownSeconds >= _ad.closableAfterSeconds;
}

void AdScreen::CloseButton() {
  if (Closable()) Close();
}

void AdScreen::Close() {
  // Cleared before Closed is called, so that a viewer presenting another ad from that callback
  // finds the screen free instead of being turned away.
  sdk::ads::IFullScreenAdViewer* v = _viewer;
  _viewer = nullptr;
  card->SetActive(false);
  Trace::Get().Emit("ad_screen_close", [&] {
    return Trace::Fields{
        {"kind", KindName(_ad.format)}, {"shownSeconds", _shownSeconds}, {"rewarded", _rewarded}};
  });
  v->Closed();
  // The close reaches the game this frame.
  if (_network) _network->Advance(0);
}

void AdScreen::ShowCountdown() {
  const bool video = _ad.format == AdFormat::RewardedVideo;
  const float until = video ? _ad.rewardAfterSeconds : _ad.closableAfterSeconds;
  const float left = std::max(0.0f, until - _shownSeconds);
  // Rounded up, so 2.1 s left reads as 3 and 0 appears only once the wait is really over.
  const int whole = static_cast<int>(std::ceil(left));
  // With a wait of 5 s and 2 s shown, 3 s are left and the bar stands at 0.4. A wait of 0 gives a
  // full bar without dividing by it.
  if (countdownFill) countdownFill->SetFillAmount(until > 0 ? 1.0f - left / until : 1.0f);
  if (whole == _shownWholeSeconds) return;
  _shownWholeSeconds = whole;
  // Texts change once a second, not every frame; they are formatted on the
  // stack into the labels' own storage, so a card's countdown takes nothing
  // from the heap.
  char line[kCountdownTextBytes];
  if (video) {
    if (whole > 0) std::snprintf(line, sizeof line, "Reward in %d s", whole);
    countdownText->AssignText(whole > 0 ? line : "Reward earned!");
    closeLabel->AssignText(whole > 0 ? "Close (no reward)" : "Close");
  } else {
    if (whole > 0) std::snprintf(line, sizeof line, "You can close this in %d s", whole);
    countdownText->AssignText(whole > 0 ? line : "");
    if (whole > 0) std::snprintf(line, sizeof line, "Close in %d", whole);
    closeLabel->AssignText(whole > 0 ? line : "Close");
  }
  // An interstitial's button wakes when the count reaches 0; a video's works throughout, at the
  // price of the reward.
  closeButton->interactable = whole == 0 || video;
}

}  // namespace gyrel
