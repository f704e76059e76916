#pragma once
// Owns every on-screen element outside the 3D scene: the start/settings
// panel with its switches, the HUD (level label, counting score, pop-up,
// progress bar), the message panel, the pause screen, the end-of-level
// screen, the restart panel with the revive offer and its countdown, the
// dimming overlay and the skins panel. What the player sees is the set of
// active UI objects; the one memory that decides behaviour is the message
// screen to restore after a pause.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/wiring/View.h"
#include "gyrel/view/PhaseOrder.h"

namespace engine {
class Object;
class Text;
class Image;
class Button;
}  // namespace engine

namespace gyrel {

class GameController;
class AudioControl;

/// The UI controller.
class UIController : public engine::ComponentT<UIController, engine::View> {
 public:
  static constexpr const char* kTypeName = "UIController";

  /// The message screen to restore when play resumes.
  enum class MessageState : int32_t { TUTORIAL = 0, RESTART = 1, CONTINUE = 2, NONE = 3 };

  /// One skin button of the skins panel.
  struct BallSkinButton {
    engine::Button* button = nullptr;
    engine::Image* ballTexture = nullptr;
    engine::Text* conditionText = nullptr;
    engine::Object* lockImage = nullptr;
  };

  std::vector<std::string> restartMessages;
  std::vector<std::string> levelEndMessages;
  engine::Image* progressBar = nullptr;
  engine::Image* reviveFill = nullptr;
  engine::Image* ballsImage = nullptr;
  engine::Object* settingsUI = nullptr;
  engine::Object* resumeButton = nullptr;
  engine::Object* nextLevelButton = nullptr;
  engine::Object* restartPanel = nullptr;
  engine::Object* messagePanel = nullptr;
  engine::Object* progressPanel = nullptr;
  engine::Object* darkPanel = nullptr;
  engine::Object* ingameUI = nullptr;
  engine::Object* restartObj = nullptr;
  engine::Object* adObj = nullptr;
  engine::Object* ballsMenu = nullptr;
  engine::Text* levelText = nullptr;
  engine::Text* addedScoreText = nullptr;
  engine::Text* scoreText = nullptr;
  engine::Text* messageText = nullptr;
  std::vector<engine::Object*> soundOnOff;
  std::vector<engine::Object*> musicOnOff;
  std::vector<engine::Object*> vibrateOnOff;
  GameController* gameController = nullptr;
  AudioControl* audioControl = nullptr;
  engine::Button* reviveButton = nullptr;
  engine::Object* selectionRectTransform = nullptr;
  std::vector<engine::Object*> ballSkinRectTransforms;
  std::vector<BallSkinButton> ballSkinButtons;
  engine::Color disabledColor{0.35f, 0.35f, 0.35f, 1};
  int targetScore = 0;
  int writtenScore = 0;
  MessageState lastActiveMessage = MessageState::TUTORIAL;

  void VisitFields(engine::FieldVisitor& v) override;
  std::string CheckAuthored() const override;
  uint32_t Phases() const override { return engine::kPhaseUpdate; }
  int Order() const override { return order::kUI; }
  void Start() override;
  void Update() override;

  // Screens and messages.
  void ActivateHUD();
  void ActivateSettings();
  void DisableTutorialMessage();
  void StartGameButton();
  void NextLevelButton();
  void RestartButton();
  void WatchAdButton();
  void Revived();
  void ActivateRestartButton();
  void ActivateRestartPanel();
  void EndLevel();
  void PauseGame();
  void DisableMainMenu();
  void QuitGameButton();
  // Keys.
  /// Space or Enter: runs the control the screen offers first (resume,
  /// next level, revive, restart); in play, nothing.
  void PressMainControl();
  /// Escape: closes the skins panel, else declines the revive offer, else
  /// resumes a paused game, else pauses a run in play.
  void PressBack();
  bool SkinsPanelOpen() const;
  /// The revive group shows with its control usable.
  bool ReviveOffered() const;
  // HUD.
  void SetScoreText(int value);
  void UpdateScoreText(int currentScore);
  void ActivateAddedScoreText(int value);
  void UpdateLevelText(int levelIndex);
  void UpdateProgressBar(float percentage);
  void ResetProgressBar();
  void UpdateReviveTimer(float percentage);
  // Settings switches.
  void UpdateSettingButtons();
  void UpdateVibrateButton();
  void ToggleSound();
  void ToggleVibrate();
  // Skins panel.
  void PrepareBallButtons();
  void ToggleBallsPanel();
  void SkinButton(int index);

 private:
  void ActivateMessageText(const std::string& s);
  void UpdateSkinButtons();
  void TintBallsImage();
  void ShowScore(int value);
  void WatchTouchToResume();

  // The current press began on the dimmed pause screen outside its controls.
  bool _pressOnDimmedScreen = false;
};

}  // namespace gyrel
