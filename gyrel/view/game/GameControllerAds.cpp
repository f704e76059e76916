// The game controller's ad pacing: interstitials after restarts or at a
// next level, the banner, the three retry slots and the remote settings.
#include "engine/app/Application.h"
#include "engine/app/Trace.h"
#include "gyrel/admob/AdmobService.h"
#include "gyrel/remoteconfig/FirebaseRemoteConfigHandler.h"
#include "gyrel/root/AdmobConfig.h"
#include "gyrel/root/GameRoot.h"
#include "gyrel/view/game/GameController.h"

namespace gyrel {

// In the four slot vectors, index 0 is the banner, 1 the interstitial and 2 the rewarded video,
// the same numbering CheckAdStates switches on. The order inside the braces therefore matters.
void GameController::SetUpPacing() {
  const AdmobConfig& c = *GameRoot::Instance()->AdmobConfig;
  adRequestsTimers = {0, 0, 0};
  adRequestsCounts = {0, 0, 0};
  adRequestsPeriods = {c.bannerRequestPeriod, c.interRequestPeriod, c.videoRequestPeriod};
  adRequestsMax = {c.bannerRequestAttempts, c.interRequestAttempts, c.videoRequestAttempts};
  timeBetweenDeathInterstitials = static_cast<float>(c.timeBetweenDeathInterstitials);
  timeBetweenLevelInterstitials = static_cast<float>(c.timeBetweenLevelInterstitials);
  deathCountBeforeInterstitial = c.deathCountBeforeInterstitial;
  bannerOn = c.bannerOn;
}

void GameController::AdvanceRetrySlots(float unscaled) {
  // No slots exist before the start step made them (test mode never makes them).
  if (adRequestsTimers.size() < 3 || adRequestsMax.size() < 3 || adRequestsPeriods.size() < 3) return;
  for (int i = 0; i < 3; ++i) {
    const auto k = static_cast<size_t>(i);
    adRequestsTimers[k] += unscaled;
    // The test is strict and the timer restarts from zero, so any overshoot is dropped: with a
    // period of 10 and steps of 4, the slot fires at 12 and starts again from 0, not 2. An attempt
    // is counted before the check, even when an ad turns out to be ready and nothing is requested.
    if (adRequestsCounts[k] < adRequestsMax[k] && adRequestsTimers[k] > adRequestsPeriods[k]) {
      adRequestsTimers[k] = 0;
      adRequestsCounts[k] += 1;
      engine::Trace::Get().Emit("ad_retry_slot", [&] {
        return engine::Trace::Fields{{"slot", i}, {"count", adRequestsCounts[k]}};
      });
      CheckAdStates(i);
    }
  }
}

void GameController::CheckAdStates(int i) {
  switch (i) {
    case 0: {
      // The banner slot only finds out whether a banner is missing; whether it
      // should then be requested is not settled, so it requests nothing.
      [[maybe_unused]] const bool missing =
          !admobService->HasBanner() && !engine::Application::isEditor() && bannerOn != 0;
      break;
    }
    case 1:
      if (!admobService->IsInterstitialReady()) admobService->RequestInterstitial();
      break;
    case 2:
      if (!admobService->IsRewardedVideoReady()) admobService->RequestRewardBasedVideo();
      break;
    // Any index other than 0 to 2 checks all slots at once; callers pass 3. This leaves the timers
    // and attempt counts alone.
    default:
      CheckAdStates(0);
      CheckAdStates(1);
      CheckAdStates(2);
      break;
  }
}

void GameController::ShowAndResetInterstitial() {
  const bool shown = admobService->ShowInterstitial();
  engine::Trace::Get().Emit("interstitial", [&] {
    return engine::Trace::Fields{{"shown", shown}, {"deathCount", deathCount}};
  });
  // The pacing restarts even when nothing was shown, because the result only goes to the trace.
  adTimer = timeBetweenDeathInterstitials;
  deathCount = 0;
}

void GameController::ShowInterstitial() {
  if (adTimer <= 0 && deathCount >= deathCountBeforeInterstitial) ShowAndResetInterstitial();
}

void GameController::ShowInterstitial(bool force) {
  // With 120 between deaths and 50 between levels, the timer must be below 70, so more than 50 has
  // run off a full reset. The death count plays no part here, and a false force does nothing.
  if (force && adTimer < timeBetweenDeathInterstitials - timeBetweenLevelInterstitials) {
    ShowAndResetInterstitial();
  }
}

void GameController::ShowBanner() {
  if (bannerOn != 0 && admobService->HasBanner()) admobService->ShowBanner();
}

void GameController::HideBanner() {
  if (bannerOn != 0 && admobService->HasBanner()) admobService->HideBanner();
}

void GameController::SetAdmobConfigValues() {
  FirebaseRemoteConfigHandler& r = *firebaseRemoteHandler;
  // Only limits and periods are replaced. The timers and counts carry on, so attempts already made
  // count against the new maximum.
  adRequestsMax = std::vector<int>(3);
  adRequestsPeriods = std::vector<float>(3);
  adRequestsMax[0] = r.GetAsInt("bannerRequestAttempts");
  adRequestsMax[1] = r.GetAsInt("interRequestAttempts");
  adRequestsMax[2] = r.GetAsInt("videoRequestAttempts");
  adRequestsPeriods[0] = r.GetAsFloat("bannerRequestPeriod");
  adRequestsPeriods[1] = r.GetAsFloat("interRequestPeriod");
  adRequestsPeriods[2] = r.GetAsFloat("videoRequestPeriod");
  timeBetweenDeathInterstitials = r.GetAsFloat("timeBetweenDeathInterstitials");
  timeBetweenLevelInterstitials = r.GetAsFloat("timeBetweenLevelInterstitials");
  deathCountBeforeInterstitial = r.GetAsInt("deathCountBeforeInterstitial");
  bannerOn = r.GetAsInt("bannerOn");
  // A maximum of 0 stops slot 0, since its count can no longer be below it, and the banner already
  // held is destroyed.
  if (bannerOn == 0) {
    adRequestsMax[0] = 0;
    admobService->DestroyBanner();
  }
  engine::Trace::Get().Emit("remote_settings_applied", [&] {
    return engine::Trace::Fields{{"bannerOn", bannerOn}};
  });
}

}  // namespace gyrel
