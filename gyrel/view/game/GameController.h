#pragma once
// Runs a level from start to end. Sits on the tower root: its transform is the
// parent of every tier, and turning it is how the player steers. Restores the
// progress, assembles the tower, turns it by the drag, arms the end object,
// feeds the progress bar, counts down the revive offer, paces the ads, and
// offers the operations the UI's controls call.

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/wiring/View.h"
#include "gyrel/view/PhaseOrder.h"
#include "gyrel/view/PlayFocus.h"
#include "gyrel/view/game/TowerPlan.h"
#include "gyrel/view/game/TowerRoom.h"

namespace engine {
class Injector;
class Input;
class Object;
class Transform;
}  // namespace engine

namespace gyrel {

class AdmobService;
class BallController;
class BallMaterialApplier;
class ClosedVideoSignal;
class FirebaseRemoteConfigHandler;
class GyrelMaterialApplier;
class LevelModel;
class Obstacle;
class RemoteConfigSuccessSignal;
class RewardBaseVideoCompletedSignal;
class TimeSlow;
class UIController;
struct GyrelProgress;

/// The game controller.
class GameController : public engine::ComponentT<GameController, engine::View> {
 public:
  static constexpr const char* kTypeName = "GameController";
  /// A revive's fresh start tier goes this far below the revived ball.
  static constexpr float kReviveTierBelow = 1.0f;

  // --- Injected -------------------------------------------------------------
  RewardBaseVideoCompletedSignal* rewardSignal = nullptr;
  ClosedVideoSignal* closedVidSignal = nullptr;
  RemoteConfigSuccessSignal* remoteConfigSuccessSignal = nullptr;
  AdmobService* admobService = nullptr;
  gyrel::LevelModel* LevelModel = nullptr;
  FirebaseRemoteConfigHandler* firebaseRemoteHandler = nullptr;

  // --- Authored -------------------------------------------------------------
  bool testGyrel = false;
  bool overrideStartLevel = false;
  int startLevel = 1;
  float reviveTime = 7.2f;
  /// Seconds (unscaled) between a death and its restart panel, so the
  /// player sees what killed the ball before the screen dims.
  float deathPanelDelay = 0.6f;
  int levelNo = 0;
  BallController* _ball = nullptr;
  float _gyrelMargin = 0;
  engine::Object* endCollider = nullptr;
  const engine::Object* gyrelCircleTemplate = nullptr;
  engine::Transform* mainCamTransform = nullptr;
  UIController* _uiController = nullptr;
  TimeSlow* _timeControl = nullptr;
  BallMaterialApplier* _skinApplier = nullptr;
  GyrelMaterialApplier* _themeApplier = nullptr;

  // --- Pacing -----------------------------------------------------------------
  float timeBetweenDeathInterstitials = 30;
  float timeBetweenLevelInterstitials = 90;
  float adTimer = 0;
  int deathCountBeforeInterstitial = 3;
  int bannerOn = 3;
  int deathCount = 0;

  // --- Run state --------------------------------------------------------------
  std::vector<engine::Object*> _gyrelList;
  /// The tallest tower made whole at assembly (every authored level fits);
  /// a taller one makes only its top tiers in reach of the ball then, and
  /// the others follow a few a frame.
  size_t tiersMadeAtOnce = 60;
  bool gamePaused = false;
  float maxDistanceToEnd = 0;
  /// Below zero until a death starts the countdown: a pause or the skins panel
  /// before the launch's first death must not use up that death's revive offer.
  float reviveTimer = -1;
  /// Seconds left before the restart panel of a death shows; 0 when none is due.
  float deathPanelIn = 0;
  /// The window is away (minimised, or another window has the focus): a
  /// death's panel and revive countdown wait for the player to come back.
  bool _away = false;
  std::vector<float> adRequestsTimers;
  std::vector<float> adRequestsPeriods;
  std::vector<int> adRequestsCounts;
  std::vector<int> adRequestsMax;

  // --- Progress (saved) -------------------------------------------------------
  int score = 0;
  bool musicOn = false;
  bool soundOn = true;
  bool vibrateOn = true;
  int currentSelectedSkinIndex = 0;
  int currentThemeIndex = 0;
  std::vector<bool> unlockedSkins;
  bool themeChanged = false;
  engine::Vector3 _lastTapPosition{0};

  /// The privacy page's address (a setting).
  std::string privacyUrl;

  // --- Life cycle -------------------------------------------------------------
  GameController() = default;
  GameController(const GameController&) = default;
  void Inject(engine::Injector& injector) override;
  void VisitFields(engine::FieldVisitor& v) override;
  std::string CheckAuthored() const override;
  uint32_t Phases() const override { return engine::kPhaseUpdate; }
  int Order() const override { return order::kGameController; }
  void Awake() override;
  void Start() override;
  void Update() override;
  /// The window went to the background (true) or came back: a run in play
  /// pauses, as the Escape key pauses it; on the level-end screen the
  /// completed level is saved, since an app that is away may be closed unheard.
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;
  void OnApplicationQuit() override;

  // --- Operations -------------------------------------------------------------
  void Revive();
  void ClosedVid();
  void BallDied();
  /// The player lets the revive offer go: the countdown stops and the restart shows.
  void DeclineRevive();
  engine::Vector3 GetEndColliderPosition() const;
  void NextLevel();
  void RestartLevel();
  void WatchAd();
  void Pause();
  void ResumeGame();
  void GoToPrivacy();
  void ToEndCollider();
  void ShowInterstitial();
  void ShowInterstitial(bool force);
  void ShowBanner();
  void HideBanner();
  void SetAdmobConfigValues();
  void SaveProgress();
  /// Saves the progress as it stands with `level` and the unlocks `unlocked`
  /// in place of the ones in play.
  void SaveProgressAt(int level, const std::vector<bool>& unlocked);
  /// On the level-end screen (or a pause over it): saves the next level, as
  /// the next-level control will, without leaving the screen.
  void KeepCompletedLevelWhileAway();
  void LoadProgress();
  void ApplySkinFromIndex(int index);
  std::string ReturnBallSkinIcon(int index) const;
  std::string ReturnSkinCondition(int index) const;
  void ToggleSelectingBall(bool toggle);

  /// The tower assembly and its clearing (private in spirit; tests call them).
  void CreateLevel();
  void ClearLevel();
  /// Makes the tiers of a tall tower still waiting and takes down those of a
  /// cleared one: a few each frame, and always those near the ball (called
  /// by the frame step).
  void ContinueTower();
  /// Makes every tier still waiting and takes down every old one at once.
  void FinishTower();
  /// Whether tiers of the tower are still waiting to be made, or tiers of
  /// a cleared one to be taken down.
  bool towerPending() const { return _plan.pending() || !_oldTiers.empty(); }

 private:
  void TurnByKeys(const engine::Input& input, float unscaledSeconds);
  void ChangeTheme();
  void ShowDeathPanel();
  void CheckAdStates(int i);
  void SetUpPacing();
  void AdvanceRetrySlots(float unscaled);
  void ShowAndResetInterstitial();
  void CopyFromProgress(const GyrelProgress& p);
  void KeepRoomForTower(const std::vector<const engine::Object*>& templates);
  /// What a copy of a template takes, and what its debris takes.
  struct TemplateRoom {
    TowerRoom copy;
    TowerRoom debris;
  };
  const TemplateRoom& RoomOf(const engine::Object& original);
  void CountRoomAhead();
  engine::Object& MakeTier(size_t index, const engine::Object& original);
  void PlaceTier(engine::Object& tier, float yaw);
  void MakeWaitingTier();
  void MakeWaitingTiers(int atLeast);
  void TakeDownOldTiers();

  // The ball's height, for the parts of the tower that may idle out of sight.
  PlayFocus _focus;
  // The tiers of a tall tower not made yet.
  TowerPlan _plan;
  std::vector<Obstacle*> _obstacles;  // scratch for a tier made late
  // The lower tiers of a cleared tall tower still standing, lowest first.
  std::vector<engine::Object*> _oldTiers;
  // Each template's room, counted once: a tall tower repeats a few dozen.
  std::unordered_map<const engine::Object*, TemplateRoom> _templateRooms;
  // Each debris template's room, counted once for every piece that breaks into it.
  TowerRoom::DebrisCounts _debrisRooms;
  // Where counting ahead stands in the content's template lists.
  struct {
    size_t list = 0;
    size_t item = 0;
  } _countAhead;
};

}  // namespace gyrel
