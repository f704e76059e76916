/*
 * Switches groups of UI objects on and off to make up each screen, and passes the player's choices
 * on to the GameController and AudioControl. Pausing leaves lastActiveMessage as it was, and
 * DisableMainMenu reads it to rebuild the tutorial, restart or level-end screen that the pause
 * covered. Update handles two things: the touch that resumes a paused game, and a score label
 * counting from writtenScore to targetScore. The skins panel works from a list that
 * PrepareBallButtons builds and UpdateSkinButtons refreshes, so the list has to be built before
 * the panel can show unlocked skins.
 */
#include "gyrel/view/ui/UIController.h"

#include <cmath>

#include "engine/app/Application.h"
#include "engine/app/Trace.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEventSystem.h"
#include "gyrel/view/ball/BallController.h"
#include "gyrel/view/game/AudioControl.h"
#include "gyrel/view/game/GameController.h"
#include "gyrel/view/ui/UpperCase.h"
#include "sdk/haptics/Haptics.h"

namespace gyrel {

using engine::Trace;

namespace {
const engine::Color kWhite{1, 1, 1, 1};
const engine::Color kBlack{0, 0, 0, 1};
void SetActive(engine::Object* o, bool on) {
  if (o) o->SetActive(on);
}
const char* StateName(UIController::MessageState s) {
  switch (s) {
    case UIController::MessageState::TUTORIAL: return "TUTORIAL";
    case UIController::MessageState::RESTART: return "RESTART";
    case UIController::MessageState::CONTINUE: return "CONTINUE";
    case UIController::MessageState::NONE: return "NONE";
  }
  return "?";
}
}  // namespace

void UIController::VisitFields(engine::FieldVisitor& v) {
  v.Field("restartMessages", restartMessages);
  v.Field("levelEndMessages", levelEndMessages);
  v.Ref("progressBar", progressBar, engine::kRequired);
  v.Ref("reviveFill", reviveFill, engine::kRequired);
  v.Ref("ballsImage", ballsImage, engine::kRequired);
  v.ObjectRef("settingsUI", settingsUI, engine::kRequired);
  v.ObjectRef("resumeButton", resumeButton, engine::kRequired);
  v.ObjectRef("nextLevelButton", nextLevelButton, engine::kRequired);
  v.ObjectRef("restartPanel", restartPanel, engine::kRequired);
  v.ObjectRef("messagePanel", messagePanel, engine::kRequired);
  v.ObjectRef("progressPanel", progressPanel, engine::kRequired);
  v.ObjectRef("darkPanel", darkPanel, engine::kRequired);
  v.ObjectRef("ingameUI", ingameUI, engine::kRequired);
  v.ObjectRef("restartObj", restartObj, engine::kRequired);
  v.ObjectRef("adObj", adObj, engine::kRequired);
  v.ObjectRef("ballsMenu", ballsMenu, engine::kRequired);
  v.Ref("levelText", levelText, engine::kRequired);
  v.Ref("addedScoreText", addedScoreText, engine::kRequired);
  v.Ref("scoreText", scoreText, engine::kRequired);
  v.Ref("messageText", messageText, engine::kRequired);
  // The object lists carry no required flag; CheckAuthored tests the sizes of the sound and
  // vibration lists itself.
  v.ObjectRefList("soundOnOff", soundOnOff);
  v.ObjectRefList("musicOnOff", musicOnOff);
  v.ObjectRefList("vibrateOnOff", vibrateOnOff);
  v.Ref("gameController", gameController, engine::kRequired);
  v.Ref("audioControl", audioControl, engine::kRequired);
  v.Ref("reviveButton", reviveButton, engine::kRequired);
  // Not required: SkinButton leaves the marker alone when this is null.
  v.ObjectRef("selectionRectTransform", selectionRectTransform);
  v.ObjectRefList("ballSkinRectTransforms", ballSkinRectTransforms);
  v.Field("disabledColor", disabledColor);
}

// The message lists must not be empty because ActivateRestartPanel and EndLevel index them with a
// random number and no check of their own.
std::string UIController::CheckAuthored() const {
  if (restartMessages.empty()) return "UIController needs at least one restart message";
  if (levelEndMessages.empty()) return "UIController needs at least one level-end message";
  if (std::string fault = CheckRequired(); !fault.empty()) return fault;
  // Slot 0 is the "on" indicator and slot 1 the "off" one; the update methods index both without a
  // size check.
  if (soundOnOff.size() != 2 || vibrateOnOff.size() != 2) {
    return "UIController needs two sound and two vibration indicators";
  }
  // PrepareBallButtons takes the skin's picture from child 2 and its lock from child 3, so four
  // children are the least that works.
  for (const engine::Object* r : ballSkinRectTransforms) {
    if (r->transform().childCount() < 4) return "every skin button needs children 0 to 3";
  }
  return {};
}

// --- Start-up and the per-frame counter -------------------------------------------

void UIController::Start() {
  engine::View::Start();
  Trace::Get().Emit("startup", [&] { return Trace::Fields{{"step", "UIController.Start"}}; });
  SetActive(settingsUI, true);
  UpdateSettingButtons();
  UpdateVibrateButton();
  lastActiveMessage = MessageState::TUTORIAL;
  SetActive(adObj, true);
  SetActive(restartObj, false);
}

void UIController::Update() {
  // Comes before the early return below, so that a touch is still noticed when the score has
  // nothing left to count.
  WatchTouchToResume();
  if (writtenScore == targetScore) return;
  // Unscaled time keeps the count independent of the game's time scale. With a frame of 0.02 s the
  // step is 5, so a label going from 100 to 112 shows 105, 110, then 112.
  const float step = 250.0f * scene().time().unscaledDeltaTime();
  // Counted in double, which holds every score exactly: in float a score near
  // the top of its range rounds past it, and the count would never arrive.
  const double from = static_cast<double>(writtenScore);
  const double to = static_cast<double>(targetScore);
  double next;
  // Within one step of the target the count lands on it exactly, so it can't swing past, and the
  // next frame returns early.
  if (std::abs(to - from) <= step) {
    next = to;
  } else {
    next = from + (to > from ? step : -step);
  }
  writtenScore = static_cast<int>(next);  // truncation towards zero
  ShowScore(writtenScore);
}

void UIController::ShowScore(int value) { scoreText->SetText(std::to_string(value)); }

// --- Screens and messages ---------------------------------------------------------

void UIController::ActivateHUD() {
  // The last level's "+N" pop-up stays down, else the HUD's return would replay it.
  SetActive(&addedScoreText->gameObject(), false);
  // Off and on again, so the HUD is activated afresh even if it was already showing.
  SetActive(ingameUI, false);
  SetActive(ingameUI, true);
}

void UIController::TintBallsImage() {
  ballsImage->color = ballsMenu->activeInHierarchy() ? kBlack : kWhite;
}

void UIController::ActivateSettings() {
  SetActive(settingsUI, true);
  TintBallsImage();
}

void UIController::DisableTutorialMessage() {
  // Read before the panel is switched off below; afterwards the answer would be false in every
  // case.
  const bool skinsPanelWasOpen = ballsMenu->activeInHierarchy();
  SetActive(messagePanel, false);
  SetActive(settingsUI, false);
  SetActive(ballsMenu, false);
  lastActiveMessage = MessageState::NONE;
  // The ball's first contact ends the start screen. A skins panel open then
  // closes as its toggle would close it, putting the ball back in play, and
  // the resume control the panel showed goes with it.
  if (skinsPanelWasOpen) {
    gameController->ToggleSelectingBall(true);
    ballsImage->color = kWhite;
  }
  // Contact can come while the game is paused, and the pause screen still needs its resume control
  // then.
  if (!gameController->gamePaused) SetActive(resumeButton, false);
}

void UIController::StartGameButton() {
  SetActive(nextLevelButton, false);
  SetActive(restartPanel, false);
  SetActive(messagePanel, false);
  lastActiveMessage = MessageState::NONE;
  SetActive(darkPanel, false);
  // UpdateProgressBar never lowers the fill, so a new run has to empty the bar explicitly.
  ResetProgressBar();
  ActivateHUD();
  SetActive(adObj, true);
  SetActive(restartObj, false);
}

// Unlike StartGameButton, leaves the progress bar and the restart panel untouched. The revive
// group goes back on here, so the next level can offer a revive again.
void UIController::NextLevelButton() {
  SetActive(nextLevelButton, false);
  SetActive(messagePanel, false);
  lastActiveMessage = MessageState::NONE;
  SetActive(darkPanel, false);
  ActivateHUD();
  SetActive(adObj, true);
  SetActive(restartObj, false);
}

void UIController::RestartButton() {
  SetActive(restartPanel, false);
  SetActive(messagePanel, false);
  lastActiveMessage = MessageState::NONE;
  SetActive(darkPanel, false);
  // Writes the score at once instead of counting towards it, since both the target and the written
  // value are set.
  SetScoreText(gameController->score);
  SetActive(&addedScoreText->gameObject(), false);
  SetActive(adObj, true);
  SetActive(restartObj, false);
}

// Turns off both the revive and the restart group; Revived then turns on the restart group alone.
// The score label goes off and on to be activated afresh.
void UIController::WatchAdButton() {
  lastActiveMessage = MessageState::NONE;
  SetActive(&scoreText->gameObject(), false);
  SetActive(&scoreText->gameObject(), true);
  SetActive(&addedScoreText->gameObject(), false);
  SetActive(adObj, false);
  SetActive(restartObj, false);
  SetActive(darkPanel, false);
  SetActive(restartPanel, false);
  SetActive(messagePanel, false);
}

// Leaves the revive group off and the restart group on. ActivateRestartPanel doesn't touch either,
// so the next death in this run offers a restart and no second revive.
void UIController::Revived() {
  SetActive(adObj, false);
  SetActive(restartObj, true);
  SetActive(darkPanel, false);
  SetActive(restartPanel, false);
  SetActive(messagePanel, false);
}

// Offers a restart without a revive. The message panel comes up with the text it already holds,
// and lastActiveMessage stays as it is.
void UIController::ActivateRestartButton() {
  SetActive(darkPanel, true);
  SetActive(restartPanel, true);
  SetActive(messagePanel, true);
  SetActive(adObj, false);
  SetActive(restartObj, true);
  Trace::Get().Emit("ui_restart_offer", [&] { return Trace::Fields{{"revive", false}}; });
}

void UIController::ActivateRestartPanel() {
  SetActive(restartPanel, true);
  const int r = scene().random().Range(0, static_cast<int>(restartMessages.size()));
  ActivateMessageText(restartMessages[static_cast<size_t>(r)]);
  lastActiveMessage = MessageState::RESTART;
  SetActive(darkPanel, true);
  // A full ring and a usable button undo what UpdateReviveTimer did when an earlier countdown
  // reached zero. The group itself isn't switched on here, so a revive already used stays
  // unavailable.
  UpdateReviveTimer(1.0f);
  reviveButton->interactable = true;
  // The revive group is off once this run's revive is used or let go.
  Trace::Get().Emit("ui_restart_offer", [&] {
    return Trace::Fields{{"revive", adObj->activeInHierarchy()}};
  });
}

// Also runs again from DisableMainMenu after a pause on this screen, which may pick a different
// message. Switching the revive group back on readies it for the next level.
void UIController::EndLevel() {
  const int r = scene().random().Range(0, static_cast<int>(levelEndMessages.size()));
  ActivateMessageText(levelEndMessages[static_cast<size_t>(r)]);
  SetActive(nextLevelButton, true);
  lastActiveMessage = MessageState::CONTINUE;
  SetActive(darkPanel, true);
  SetActive(adObj, true);
  SetActive(restartObj, false);
}

// Must not change lastActiveMessage: the pause text replaces the message and the restart and
// next-level controls are hidden, and that field is what lets DisableMainMenu bring them back.
void UIController::PauseGame() {
  SetActive(settingsUI, true);
  TintBallsImage();
  ActivateMessageText("PAUSED\nTOUCH TO RESUME");
  UpdateSettingButtons();
  UpdateVibrateButton();
  SetActive(resumeButton, true);
  SetActive(restartPanel, false);
  SetActive(nextLevelButton, false);
  SetActive(darkPanel, true);
}

void UIController::DisableMainMenu() {
  SetActive(progressPanel, true);
  SetActive(&scoreText->gameObject(), true);
  SetActive(ballsMenu, false);
  SetActive(darkPanel, false);
  // Play goes on: no control of the pause screen stays over it.
  SetActive(resumeButton, false);
  // Forgets a press begun on the pause screen, so its release can't count towards a later pause.
  _pressOnDimmedScreen = false;
  gameController->ToggleSelectingBall(true);
  ballsImage->color = kWhite;
  Trace::Get().Emit("ui_resume", [&] { return Trace::Fields{{"message", StateName(lastActiveMessage)}}; });
  // The common steps above clear the screen as for play; each case then puts back what the pause
  // had covered. RESTART and CONTINUE call the methods that first showed those screens, so the
  // dimming returns, a message is drawn again and, for RESTART, the ring is full again.
  switch (lastActiveMessage) {
    case MessageState::TUTORIAL:
      ActivateMessageText("Drag right or left to turn blocks");
      SetActive(settingsUI, true);
      SetActive(darkPanel, false);
      break;
    case MessageState::RESTART:
      SetActive(settingsUI, false);
      SetActive(resumeButton, false);
      ActivateRestartPanel();
      break;
    case MessageState::CONTINUE:
      SetActive(settingsUI, false);
      SetActive(resumeButton, false);
      EndLevel();
      break;
    case MessageState::NONE:
      SetActive(settingsUI, false);
      SetActive(messagePanel, false);
      SetActive(resumeButton, false);
      SetActive(darkPanel, false);
      break;
  }
}

void UIController::ActivateMessageText(const std::string& s) {
  messageText->SetText(ToUpperForLocale(s));
  SetActive(messagePanel, true);
}

bool UIController::SkinsPanelOpen() const { return ballsMenu->activeInHierarchy(); }

// activeInHierarchy also takes the parents into account, so a revive group that is switched on
// under a hidden parent doesn't count as an offer.
bool UIController::ReviveOffered() const {
  return adObj->activeInHierarchy() && reviveButton->interactable;
}

void UIController::PressMainControl() {
  // In the order a screen can show them: the pause screen's (or the open
  // skins panel's) resume, then the level end's next level, then the death's
  // revive offer, then its restart. Each runs what a tap on it runs.
  engine::Button* const controls[] = {resumeButton->GetComponent<engine::Button>(),
                                      nextLevelButton->GetComponent<engine::Button>(), reviveButton,
                                      restartObj->GetComponentInChildren<engine::Button>(true)};
  // The first control that is visible and usable takes the key, and the return keeps one press
  // from running two. Candidates may be null or hidden, the restart button included, as its lookup
  // covers inactive children.
  for (engine::Button* b : controls) {
    if (!b || !b->gameObject().activeInHierarchy() || !b->interactable) continue;
    Trace::Get().Emit("ui_main_control", [&] { return Trace::Fields{{"control", b->gameObject().name()}}; });
    b->Click();
    return;
  }
}

// Handles one layer per press. With the skins panel open over a paused game, for example, this
// press only closes the panel and doesn't resume.
void UIController::PressBack() {
  if (SkinsPanelOpen()) {
    ToggleBallsPanel();
  } else if (ReviveOffered()) {
    gameController->DeclineRevive();
  } else if (gameController->gamePaused) {
    gameController->ResumeGame();
  } else if (gameController->_ball->IsGamePlaying()) {
    gameController->Pause();
  }
}

void UIController::WatchTouchToResume() {
  // While paused, a press and its release on the dimmed screen itself (no
  // control above it) resume, as the pause text promises.
  const engine::Input* input = scene().GetService<engine::Input>();
  // A press is recorded only during a pause, so one that began in play can't resume the game when
  // it is released after the pause starts.
  if (!input || !gameController->gamePaused) {
    _pressOnDimmedScreen = false;
    return;
  }
  const auto* events = gameObject().GetComponent<engine::UiEventSystem>();
  const auto* dimRect = darkPanel->GetComponent<engine::ScreenRect>();
  if (!events || !dimRect) return;
  // Compares the rect that was hit with the overlay's own, so a press on another element doesn't
  // count. The canvas is rebuilt from the current window size at each test. An open skins panel
  // switches the overlay off, which also rules out resuming.
  const auto onDimmedScreen = [&] {
    if (!darkPanel->activeInHierarchy()) return false;
    const engine::UiCanvas canvas = engine::UiCanvas::ForWindow(static_cast<float>(input->screenWidth()),
                                                                static_cast<float>(input->screenHeight()));
    const engine::Vector3& p = input->pointerPosition();
    return events->HitTest(p.x, p.y, canvas).rect == dimRect;
  };
  // Down is handled before up, so a tap that starts and ends within one frame still works. A press
  // on the overlay released over a button doesn't resume, because both ends must hit the overlay.
  if (input->pointerWentDown()) _pressOnDimmedScreen = onDimmedScreen();
  if (input->pointerWentUp()) {
    const bool resume = _pressOnDimmedScreen && onDimmedScreen();
    _pressOnDimmedScreen = false;
    if (resume) {
      Trace::Get().Emit("ui_touch_to_resume");
      gameController->ResumeGame();
    }
  }
}

void UIController::QuitGameButton() {
  Trace::Get().Emit("quit_requested");
  engine::Application::Quit();
}

// --- HUD ----------------------------------------------------------------------------

void UIController::SetScoreText(int value) {
  // Equal values leave Update nothing to count, so the label jumps straight to the new score.
  targetScore = writtenScore = value;
  ShowScore(value);
}

// Moves only the target; Update brings the label there over the following frames.
void UIController::UpdateScoreText(int currentScore) { targetScore = currentScore; }

void UIController::ActivateAddedScoreText(int value) {
  // Switched off first so that switching it on again replays the pop-up, even if the last one is
  // still showing.
  SetActive(&addedScoreText->gameObject(), false);
  addedScoreText->SetText("+" + std::to_string(value));
  SetActive(&addedScoreText->gameObject(), true);
}

void UIController::UpdateLevelText(int levelIndex) {
  levelText->SetText("Level " + std::to_string(levelIndex));
}

void UIController::UpdateProgressBar(float percentage) {
  // The bar never moves back: after 0.6, a call with 0.4 changes nothing. ResetProgressBar is the
  // way to lower it.
  if (progressBar->fillAmount() > percentage) return;
  progressBar->SetFillAmount(percentage);
}

void UIController::ResetProgressBar() { progressBar->SetFillAmount(0); }

void UIController::UpdateReviveTimer(float percentage) {
  reviveFill->SetFillAmount(percentage);
  // At zero or below the offer lapses: ReviveOffered turns false and the restart group takes its
  // place. ActivateRestartPanel makes the button usable again, but the group returns only with a
  // new run or level.
  if (percentage <= 0) {
    reviveButton->interactable = false;
    SetActive(adObj, false);
    SetActive(restartObj, true);
  }
}

// --- Settings switches ----------------------------------------------------------------

void UIController::UpdateSettingButtons() {
  if (gameController->soundOn) {
    SetActive(soundOnOff[0], true);
    SetActive(soundOnOff[1], false);
    audioControl->TurnOnVolume();
  } else {
    SetActive(soundOnOff[0], false);
    SetActive(soundOnOff[1], true);
    audioControl->TurnOffVolume();
  }
  // Reads the indicator back instead of the flag, and an indicator under a hidden parent reads as
  // off. Start and PauseGame therefore show settingsUI before they call this.
  audioControl->soundOn = soundOnOff[0]->activeInHierarchy();
}

void UIController::UpdateVibrateButton() {
  SetActive(vibrateOnOff[0], gameController->vibrateOn);
  SetActive(vibrateOnOff[1], !gameController->vibrateOn);
}

void UIController::ToggleSound() {
  gameController->soundOn = !gameController->soundOn;
  UpdateSettingButtons();
  // Saved after the flag has changed, so the stored progress holds the new choice.
  gameController->SaveProgress();
}

void UIController::ToggleVibrate() {
  gameController->vibrateOn = !gameController->vibrateOn;
  UpdateVibrateButton();
  gameController->SaveProgress();
  // Plays only when vibration has just been switched on, so the player feels the setting take
  // effect.
  if (gameController->vibrateOn) sdk::Haptics::Play(sdk::HapticType::Warning, false);
}

// --- Skins panel -------------------------------------------------------------------

void UIController::PrepareBallButtons() {
  // Cleared first, so a second call rebuilds the list instead of doubling it. Entry i belongs to
  // skin i, and each entry starts out locked, with its unlock condition as text, until
  // UpdateSkinButtons applies the real flags.
  ballSkinButtons.clear();
  for (size_t i = 0; i < ballSkinRectTransforms.size(); ++i) {
    engine::Object& r = *ballSkinRectTransforms[i];
    BallSkinButton b;
    b.ballTexture = r.transform().GetChild(2).object().GetComponentInChildren<engine::Image>(true);
    if (b.ballTexture) b.ballTexture->color = disabledColor;
    b.conditionText = r.GetComponentInChildren<engine::Text>(true);
    if (b.conditionText) b.conditionText->SetText(gameController->ReturnSkinCondition(static_cast<int>(i)));
    b.button = r.GetComponent<engine::Button>();
    if (b.button) b.button->interactable = false;
    b.lockImage = &r.transform().GetChild(3).object();
    b.lockImage->SetActive(true);
    if (b.ballTexture) b.ballTexture->sprite = gameController->ReturnBallSkinIcon(static_cast<int>(i));
    ballSkinButtons.push_back(b);
  }
}

// Works out the new state first, and each later step follows from it. Opening hides the message
// and takes the ball out of play; closing reverses both, and dims the screen again only if the
// game is paused.
void UIController::ToggleBallsPanel() {
  const bool open = !ballsMenu->activeInHierarchy();
  ballsMenu->SetActive(open);
  gameController->ToggleSelectingBall(!open);
  SetActive(messagePanel, !open);
  // The resume control closes an open panel; once the panel is closed it
  // stays only on the pause screen, never over the start screen or play.
  SetActive(resumeButton, open || gameController->gamePaused);
  ballsImage->color = open ? kBlack : kWhite;
  SetActive(darkPanel, gameController->gamePaused && !open);
  Trace::Get().Emit("ui_skins_panel", [&] { return Trace::Fields{{"open", open}}; });
  UpdateSkinButtons();
}

void UIController::UpdateSkinButtons() {
  const auto& flags = gameController->unlockedSkins;
  // Stops at the shorter list, so flags without a button, or buttons without a flag, are skipped.
  // Before PrepareBallButtons has run, the loop does nothing.
  for (size_t i = 0; i < flags.size() && i < ballSkinButtons.size(); ++i) {
    BallSkinButton& b = ballSkinButtons[i];
    if (flags[i]) {
      if (b.button) b.button->interactable = true;
      if (b.ballTexture) b.ballTexture->color = kWhite;
      if (b.conditionText) b.conditionText->SetText("Unlocked");
      b.lockImage->SetActive(false);
    } else {
      if (b.button) b.button->interactable = false;
      if (b.ballTexture) b.ballTexture->color = disabledColor;
      if (b.conditionText) b.conditionText->SetText(gameController->ReturnSkinCondition(static_cast<int>(i)));
      b.lockImage->SetActive(true);
    }
  }
  // Puts the marker on the current skin, and through SkinButton also applies that skin again each
  // time the panel opens or closes.
  SkinButton(gameController->currentSelectedSkinIndex);
}

void UIController::SkinButton(int index) {
  // The range check guards only the marker; the index goes on to ApplySkinFromIndex whatever its
  // value.
  if (selectionRectTransform && index >= 0 && static_cast<size_t>(index) < ballSkinRectTransforms.size()) {
    const engine::Transform& button = ballSkinRectTransforms[static_cast<size_t>(index)]->transform();
    // The marker sits 1.25 lower in y than the button: a button at y 3 puts it at y 1.75.
    selectionRectTransform->transform().SetPosition(button.position() + engine::Vector3{0, -1.25f, 0});
  }
  gameController->ApplySkinFromIndex(index);
}

}  // namespace gyrel
