// The game controller's run operations: death, revive, restart, next level,
// pause and resume, and the controls' small helpers.
#include "engine/app/Application.h"
#include "engine/app/Trace.h"
#include "engine/core/Object.h"
#include "engine/core/SaturatingMath.h"
#include "engine/core/Scene.h"
#include "gyrel/admob/AdmobService.h"
#include "gyrel/model/level/LevelModel.h"
#include "gyrel/view/ball/BallController.h"
#include "gyrel/view/game/GameController.h"
#include "gyrel/view/game/TimeSlow.h"
#include "gyrel/view/ui/UIController.h"

namespace gyrel {

using engine::Trace;
using engine::Vector3;
namespace math = engine::math;

void GameController::BallDied() {
  Trace::Get().Emit("ball_died_controller", [&] {
    return Trace::Fields{{"videoReady", admobService->IsRewardedVideoReady()}};
  });
  if (deathPanelDelay > 0) {
    // The death plays out undimmed first; the countdown waits for the panel.
    deathPanelIn = deathPanelDelay;
    reviveTimer = -1;
    return;
  }
  ShowDeathPanel();
}

void GameController::ShowDeathPanel() {
  reviveTimer = reviveTime;
  HideBanner();
  if (admobService->IsRewardedVideoReady()) {
    _uiController->ActivateRestartPanel();
  } else {
    ClosedVid();
  }
  CheckAdStates(3);
  ShowBanner();
}

void GameController::ClosedVid() { _uiController->ActivateRestartButton(); }

void GameController::DeclineRevive() {
  if (!_uiController->ReviveOffered()) return;
  reviveTimer = -1;
  _uiController->UpdateReviveTimer(0);
  Trace::Get().Emit("revive_declined");
}

engine::Vector3 GameController::GetEndColliderPosition() const {
  return endCollider->transform().position();
}

void GameController::WatchAd() {
  // The video offered at the death may have expired since: then it cannot
  // show and no signal would follow, so the restart option shows instead.
  const bool canShow = admobService->IsRewardedVideoReady();
  Trace::Get().Emit("watch_ad", [&] { return Trace::Fields{{"videoReady", canShow}}; });
  admobService->ShowRewardBasedVideo();
  _uiController->WatchAdButton();
  adTimer = timeBetweenDeathInterstitials;
  if (!canShow) ClosedVid();
}

void GameController::Revive() {
  _ball->Revive();
  transform().SetRotation(math::Identity());
  engine::Object& tier = scene().Instantiate(*LevelModel->GetStartGyrel(), &transform());
  tier.transform().SetLocalRotation(math::Identity());
  tier.transform().SetPosition({0, _ball->transform().position().y - kReviveTierBelow, 0});
  tier.SetActive(true);
  adTimer = timeBetweenDeathInterstitials;
  _gyrelList.push_back(&tier);
  _uiController->Revived();
  Trace::Get().Emit("revive", [&] {
    return Trace::Fields{{"ballY", _ball->transform().position().y},
                         {"tierY", tier.transform().position().y}};
  });
}

void GameController::RestartLevel() {
  Trace::Get().Emit("restart", [&] { return Trace::Fields{{"levelNo", levelNo}}; });
  deathPanelIn = 0;
  ClearLevel();
  CreateLevel();
  deathCount = engine::SaturatingAdd(deathCount, 1);
  mainCamTransform->SetPosition({0, 5, 0});
  _ball->ResetBall();
  _ball->StartGame();
  transform().SetRotation(math::Identity());
  _uiController->ResetProgressBar();
  maxDistanceToEnd = _ball->transform().position().y - endCollider->transform().position().y;
  ShowInterstitial();
}

void GameController::NextLevel() {
  levelNo = engine::SaturatingAdd(levelNo, 1);
  Trace::Get().Emit("next_level", [&] { return Trace::Fields{{"levelNo", levelNo}}; });
  SaveProgress();
  _ball->StartGame();
  ClearLevel();
  LevelModel->SetCurrentLevel(LevelModel->GetCurrentLevel() + 1);
  CreateLevel();
  // The bar never moves backwards, so the new tower starts it from empty
  // again (else it would stay full from the level just finished).
  _uiController->ResetProgressBar();
  ShowInterstitial(true);
  CheckAdStates(3);
  ShowBanner();
  themeChanged = false;
}

void GameController::Pause() {
  // Between a death and its panel there is no screen to come back to.
  if (deathPanelIn > 0) return;
  _timeControl->NormalizeTime();
  _uiController->PauseGame();
  HideBanner();
  gamePaused = true;
  scene().time().SetTimeScale(0);
  Trace::Get().Emit("pause");
}

void GameController::ResumeGame() {
  gamePaused = false;
  scene().time().SetTimeScale(1);
  _uiController->DisableMainMenu();
  ShowBanner();
  Trace::Get().Emit("resume");
}

void GameController::GoToPrivacy() {
  // The address is a setting; it is handed to the platform's URL opener, never a shell.
  Trace::Get().Emit("open_privacy", [&] { return Trace::Fields{{"url", privacyUrl}}; });
  engine::Application::OpenURL(privacyUrl);
}

void GameController::ToEndCollider() {
  const Vector3 end = endCollider->transform().position();
  _ball->MoveTo(end + 4.0f * math::kUp + 0.5f * Vector3{-1, 0, 0});
  Trace::Get().Emit("to_end_collider");
}

void GameController::ToggleSelectingBall(bool toggle) { _ball->SetIsGamePlaying(toggle); }

}  // namespace gyrel
