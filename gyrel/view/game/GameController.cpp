#include "gyrel/view/game/GameController.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include <spdlog/spdlog.h>

#include "engine/app/Application.h"
#include "engine/app/Trace.h"
#include "engine/core/BlockPool.h"
#include "engine/core/Object.h"
#include "engine/core/SaturatingMath.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/wiring/Injector.h"
#include "gyrel/admob/AdmobService.h"
#include "gyrel/model/level/LevelModel.h"
#include "gyrel/remoteconfig/FirebaseRemoteConfigHandler.h"
#include "gyrel/root/AdmobConfig.h"
#include "gyrel/root/GameRoot.h"
#include "gyrel/root/GyrelConfig.h"
#include "gyrel/signals/ClosedVideoSignal.h"
#include "gyrel/signals/RemoteConfigSuccessSignal.h"
#include "gyrel/signals/RewardBaseVideoCompletedSignal.h"
#include "gyrel/view/ColliderSwitch.h"
#include "gyrel/view/FarBlocks.h"
#include "gyrel/view/ball/BallController.h"
#include "gyrel/view/ball/BallMaterialApplier.h"
#include "gyrel/view/game/GyrelProgress.h"
#include "gyrel/view/gyrel/component/Obstacle.h"
#include "gyrel/view/game/ProgressStore.h"
#include "gyrel/view/game/TimeSlow.h"
#include "gyrel/view/game/TowerRoom.h"
#include "engine/physics/PhysicsWorld.h"
#include "gyrel/view/ui/GyrelMaterialApplier.h"
#include "gyrel/view/ui/UIController.h"

namespace gyrel {

using engine::Trace;
using engine::Vector3;
namespace math = engine::math;

namespace {
// Degrees the tower turns per pixel of horizontal drag.
constexpr float kDegreesPerPixel = 0.395f;
// Held turn keys and a pad turn the tower this fast: about a quick drag's
// speed, a 30° piece in a sixth of a second.
constexpr float kKeyTurnDegreesPerSecond = 180.0f;
// The end object is armed once the ball is this close above it.
constexpr float kEndArmDistance = 40.0f;
// The tiers of a tower taller than tiersMadeAtOnce are made this many a
// frame below its top, and at once whenever they come within
// kTiersMadeAhead of the ball.
constexpr int kTiersMadePerFrame = 16;
// The tiers of a cleared tower further than kTiersMadeAhead below its top
// (out of sight and out of the ball's reach) are taken down this many a
// frame from the top down, and at once whenever they come within
// kTiersMadeAhead of the ball.
constexpr int kTiersTakenDownPerFrame = 32;
constexpr float kTiersMadeAhead = 60.0f;
// The room kept for a tower's colliders reaches this far (metres) above its
// top tier and below its end: the rings stand above a tier.
constexpr float kRoomAboveTower = 3.0f;
// At most this share of a tower's debris lies about at once: debris ends
// after a few seconds, and the ball breaks a few tiers in that time.
constexpr double kDebrisAtOnce = 0.1;
// Debris bodies come in bursts (a smash breaks a tier at once): Bullet's
// bodies keep room for this share of them.
constexpr double kDebrisBodiesAtOnce = 0.25;
}  // namespace

void GameController::Inject(engine::Injector& injector) {
  rewardSignal = &injector.Get<RewardBaseVideoCompletedSignal>();
  closedVidSignal = &injector.Get<ClosedVideoSignal>();
  remoteConfigSuccessSignal = &injector.Get<RemoteConfigSuccessSignal>();
  admobService = &injector.Get<AdmobService>();
  LevelModel = &injector.Get<gyrel::LevelModel>();
  firebaseRemoteHandler = &injector.Get<FirebaseRemoteConfigHandler>();
}

void GameController::VisitFields(engine::FieldVisitor& v) {
  v.Field("testGyrel", testGyrel);
  v.Field("overrideStartLevel", overrideStartLevel);
  v.Field("startLevel", startLevel);
  v.Field("reviveTime", reviveTime);
  v.Field("deathPanelDelay", deathPanelDelay);
  v.Field("levelNo", levelNo);
  v.Ref("_ball", _ball, engine::kRequired);
  v.Field("_gyrelMargin", _gyrelMargin);
  v.ObjectRef("endCollider", endCollider, engine::kRequired);
  v.TemplateRef("gyrelCircleTemplate", gyrelCircleTemplate, engine::kRequired);
  v.TransformRef("mainCamTransform", mainCamTransform, engine::kRequired);
  v.Ref("_uiController", _uiController, engine::kRequired);
  v.Ref("_timeControl", _timeControl, engine::kRequired);
  v.Ref("_skinApplier", _skinApplier, engine::kRequired);
  v.Ref("_themeApplier", _themeApplier, engine::kRequired);
  v.Field("timeBetweenDeathInterstitials", timeBetweenDeathInterstitials);
  v.Field("timeBetweenLevelInterstitials", timeBetweenLevelInterstitials);
  v.Field("deathCountBeforeInterstitial", deathCountBeforeInterstitial);
  v.Field("bannerOn", bannerOn);
  v.Field("musicOn", musicOn);
  v.Field("soundOn", soundOn);
  v.Field("vibrateOn", vibrateOn);
}

std::string GameController::CheckAuthored() const {
  if (std::string fault = CheckRequired(); !fault.empty()) return fault;
  if (!endCollider->CompareTag("End")) return "the endCollider must be tagged \"End\"";
  if (!(_gyrelMargin > 0)) return "GameController needs a positive _gyrelMargin";
  if (!(deathPanelDelay >= 0)) return "GameController needs a deathPanelDelay of 0 or more";
  return {};
}

// --- Creation and start step ------------------------------------------------------

void GameController::Awake() {
  engine::View::Awake();
  scene().SetService<PlayFocus>(&_focus);
  // The tower's far moving blocks sleep until the play comes near them.
  if (!gameObject().GetComponent<FarBlocks>()) gameObject().AddComponent<FarBlocks>();
}

void GameController::Start() {
  engine::View::Start();
  Trace::Get().Emit("startup", [&] { return Trace::Fields{{"step", "GameController.Start"}}; });
  adTimer = timeBetweenDeathInterstitials;
  rewardSignal->AddListener(this, &GameController::Revive);
  closedVidSignal->AddListener(this, &GameController::ClosedVid);
  remoteConfigSuccessSignal->AddListener(this, &GameController::SetAdmobConfigValues);

  if (testGyrel) {
    // Test mode: only the camera is raised; nothing is loaded or assembled.
    mainCamTransform->SetPosition(mainCamTransform->position() + Vector3{0, 10, 0});
    Trace::Get().Emit("test_mode", [&] {
      return Trace::Fields{
          {"camera",
           {mainCamTransform->position().x, mainCamTransform->position().y, mainCamTransform->position().z}}};
    });
    return;
  }

  LoadProgress();
  if (currentThemeIndex >= 5) currentThemeIndex = 0;
  _uiController->SetScoreText(score);
  ApplySkinFromIndex(currentSelectedSkinIndex);
  unlockedSkins = _skinApplier->UpdateConditions(score, levelNo);
  _themeApplier->ApplyTheme(_themeApplier->themes[static_cast<size_t>(currentThemeIndex)]);
  if (overrideStartLevel) levelNo = startLevel;
  LevelModel->SetCurrentLevel(engine::SaturatingAdd(levelNo, -1));
  CreateLevel();
  _ball->StartGame();
  _uiController->ResetProgressBar();
  if (_timeControl->letGoSlowEnabled) _timeControl->SlowTime(0.01f);
  SetUpPacing();
  if (admobService->HasBanner()) admobService->HideBanner();
  _uiController->PrepareBallButtons();
}

// --- Per-frame step -----------------------------------------------------------

void GameController::Update() {
  const float unscaled = scene().time().unscaledDeltaTime();
  if (_ball) _focus.y = _ball->transform().position().y;
  // 0. The tiers of a tall tower still waiting, nearest the ball first; out
  // of play, the room of a tier template not yet met.
  ContinueTower();
  if (_ball && !_ball->IsGamePlaying()) CountRoomAhead();
  // 1. Ad timers.
  adTimer -= unscaled;
  AdvanceRetrySlots(unscaled);
  if (testGyrel) return;

  const engine::Input* input = scene().GetService<engine::Input>();
  // 2. Keys: Escape (or a pad's start button) backs out of the screen or
  // pauses; the confirm key (Space, Enter, a pad's south button) presses
  // the screen's main control.
  if (input && input->GetKeyDown(engine::Key::Escape)) _uiController->PressBack();
  if (input && input->GetKeyDown(engine::Key::Confirm)) _uiController->PressMainControl();

  // 3. In play: the drag turns the tower; the end object is armed near the end.
  if (_ball->IsGamePlaying() && !gamePaused) {
    if (input) {
      // Each press and release of the frame in the order it happened: after
      // a release and a new press in one frame the finger is down.
      for (const engine::PointerEdge& edge : input->pointerEdges()) {
        if (edge.claimed) continue;
        _lastTapPosition = Vector3{0};
        if (edge.kind == engine::PointerEdge::Kind::Press) {
          _timeControl->NormalizeTime();
        } else if (!input->GetKey(engine::Key::Left) && !input->GetKey(engine::Key::Right)) {
          _timeControl->SlowTime();  // unless a held turn key keeps a "finger" down
        }
      }
    }
    if (input && input->GetPointer()) {
      const Vector3 p = input->pointerPosition();
      // A position of exactly (0, 0, 0) counts as no previous position.
      if (_lastTapPosition == Vector3{0}) _lastTapPosition = p;
      const float dx = _lastTapPosition.x - p.x;
      _lastTapPosition = p;
      // Positions far apart can overflow the difference: a turn that is not a
      // finite angle is dropped, so the tower's rotation never becomes NaN.
      const float degrees = dx * kDegreesPerPixel * input->dragScale();
      if (std::isfinite(degrees)) transform().Rotate(math::kUp, degrees);
    }
    if (input) TurnByKeys(*input, unscaled);
    const float d = _ball->transform().position().y - endCollider->transform().position().y;
    if (d < kEndArmDistance && !endCollider->activeSelf()) {
      endCollider->SetActive(true);
      Trace::Get().Emit("end_armed", [&] { return Trace::Fields{{"distance", d}}; });
    }
    _uiController->UpdateProgressBar((maxDistanceToEnd - d) / maxDistanceToEnd);
    return;
  }

  // 4. Out of play (dead, level end, paused, skin panel): the restart panel
  // of a death once the player has seen it, then the revive countdown. Both
  // wait while the window is away, so a revive is not lost unseen.
  if (_away) return;
  if (deathPanelIn > 0) {
    deathPanelIn -= unscaled;
    if (deathPanelIn > 0) return;
    deathPanelIn = 0;
    ShowDeathPanel();
  }
  if (reviveTimer >= 0) {
    reviveTimer -= unscaled;
    _uiController->UpdateReviveTimer(reviveTimer / reviveTime);
  }
}

void GameController::OnApplicationPause(bool paused) {
  // A run in play waits on the pause screen while the window is away; the
  // player resumes it as from any pause.
  _away = paused;
  if (paused && !testGyrel && _ball && _ball->IsGamePlaying() && !gamePaused) Pause();
  if (paused) KeepCompletedLevelWhileAway();
}

void GameController::TurnByKeys(const engine::Input& input, float unscaledSeconds) {
  using engine::Key;
  // Held turn keys (or a pad) turn the tower at a steady rate of real time,
  // the way a steady drag does: right turns it as a drag to the right.
  const int right = (input.GetKey(Key::Right) ? 1 : 0) - (input.GetKey(Key::Left) ? 1 : 0);
  if (right != 0) transform().Rotate(math::kUp, static_cast<float>(-right) * kKeyTurnDegreesPerSecond * unscaledSeconds);
  // A turn key is a finger on the glass for the let-go slow motion.
  if (input.GetKeyDown(Key::Left) || input.GetKeyDown(Key::Right)) _timeControl->NormalizeTime();
  const bool turnKeyLetGo = input.GetKeyUp(Key::Left) || input.GetKeyUp(Key::Right);
  if (turnKeyLetGo && !input.GetKey(Key::Left) && !input.GetKey(Key::Right) && !input.GetPointer()) {
    _timeControl->SlowTime();
  }
}

void GameController::OnDestroy() {
  engine::View::OnDestroy();
  if (scene().GetService<PlayFocus>() == &_focus) scene().SetService<PlayFocus>(nullptr);
  if (rewardSignal) rewardSignal->RemoveListener(this, &GameController::Revive);
  if (closedVidSignal) closedVidSignal->RemoveListener(this, &GameController::ClosedVid);
  if (remoteConfigSuccessSignal) {
    remoteConfigSuccessSignal->RemoveListener(this, &GameController::SetAdmobConfigValues);
  }
}

// --- Tower assembly -------------------------------------------------------------

void GameController::CreateLevel() {
  _gyrelList.clear();
  _plan.Drop();
  const auto templates = LevelModel->CreateCurrentLevel();
  if (!themeChanged && levelNo % 4 == 0) ChangeTheme();

  engine::Scene& s = scene();
  engine::Random& random = s.random();
  const bool tracing = Trace::Get().Wants("tower_assembled");
  nlohmann::json tiers = tracing ? nlohmann::json::array() : nlohmann::json();
  _gyrelList.reserve(templates.size());
  _plan.rootTurn = transform().localRotation();
  // A tower taller than tiersMadeAtOnce makes at assembly only the tiers the
  // ball reaches first (those within kTiersMadeAhead, and one more); the rest
  // follow a few a frame, and at once as the ball nears them.
  const size_t inReach = _gyrelMargin > 0 ? static_cast<size_t>(std::ceil(kTiersMadeAhead / _gyrelMargin)) + 1
                                          : tiersMadeAtOnce;
  const size_t madeFirst = templates.size() <= tiersMadeAtOnce ? templates.size() : std::min(tiersMadeAtOnce, inReach);
  for (size_t i = 0; i < templates.size(); ++i) {
    const engine::Object& original = *templates[i];
    const auto known = _plan.drawsOf.find(&original);
    float yaw = 0;
    float y = 0;
    if (i < madeFirst || known == _plan.drawsOf.end()) {
      // Made now: the top of the tower, and the first copy of a template,
      // which shows how many random draws making one takes.
      const uint64_t drawsBefore = random.drawsTaken();
      engine::Object& tier = MakeTier(i, original);
      _plan.drawsOf[&original] = static_cast<uint32_t>(random.drawsTaken() - drawsBefore);
      yaw = i == 0 ? 0.0f : static_cast<float>(random.Range(0, 360));
      PlaceTier(tier, yaw);
      y = tier.transform().position().y;
    } else {
      // Made in a later frame with the draws its pieces would take now.
      const auto first = static_cast<uint32_t>(_plan.draws.size());
      random.Take(known->second, _plan.draws);
      yaw = static_cast<float>(random.Range(0, 360));
      _plan.tiers.push_back({&original, static_cast<uint32_t>(i), yaw, first, known->second});
      y = transform().TransformPoint({0, -static_cast<float>(i) * _gyrelMargin, 0}).y;
    }
    if (tracing) {
      // Filled in place: a list built of nested initialiser lists is copied twice over.
      nlohmann::json& tier = tiers.emplace_back(nlohmann::json::object());
      tier["template"] = original.name();
      tier["yaw"] = yaw;
      tier["y"] = y;
    }
  }

  KeepRoomForTower(templates);

  if (_plan.pending() && !_gyrelList.empty()) {
    _plan.madeAtAssembly = _gyrelList.front()->GetComponentInChildren<engine::Component>();
  }

  SetColliderEnabled(*endCollider, true);
  endCollider->transform().SetPosition({0, -_gyrelMargin * static_cast<float>(templates.size()), 0});
  endCollider->SetActive(false);
  maxDistanceToEnd = _ball->transform().position().y - endCollider->transform().position().y;
  mainCamTransform->SetPosition(5.0f * math::kUp);
  _uiController->UpdateLevelText(levelNo);
  transform().SetRotation(math::Identity());

  if (tracing) {
    Trace::Get().Emit("tower_assembled", [&] {
      return Trace::Fields{{"levelNo", levelNo},
                           {"levelIndex", LevelModel->_currentLevel},
                           {"tiers", tiers},
                           {"end", endCollider->transform().position().y}};
    });
  }
}

void GameController::KeepRoomForTower(const std::vector<const engine::Object*>& templates) {
  // Counted from the content: the tiers made now, with their rings, and the
  // debris of every breakable piece, as if all were broken at once.
  // A tier's static colliders lie within a metre or two of height; moving
  // pieces and the end object join the band of another, so each band keeps
  // room for twice the most one tier brings. A made tier is a copy of its
  // template with two rings below its root, so it counts as they do.
  const TemplateRoom& ring = RoomOf(*gyrelCircleTemplate);
  TowerRoom room;
  size_t tierStatics = 0;
  size_t waiting = _plan.next;  // the plan's tiers come in the order of their places
  for (size_t i = 0; i < templates.size(); ++i) {
    const TemplateRoom& t = RoomOf(*templates[i]);
    TowerRoom tier = t.copy;
    tier += ring.copy;
    tier += ring.copy;
    tierStatics = std::max(tierStatics, tier.statics);
    if (waiting < _plan.tiers.size() && _plan.tiers[waiting].index == i) {
      // Made in a later frame (a tower taller than any level shipped): left
      // out, as room for them all at once, touched in this frame, cost a
      // 2,000-tier tower's change frame some 40 ms; their lists grow as
      // they come.
      ++waiting;
    } else {
      // In the scene already: its debris, and its far pieces, which join the
      // world when the ball comes near.
      room += t.debris;
      room += ring.debris;
      room += ring.debris;
      room.statics += tier.statics;
    }
  }
  engine::Scene& s = scene();
  s.KeepRoom(room.objects, room.components);
  // The pool's blocks for the debris that lies about at once: the scene
  // grows by that share of the debris, in every size of block it uses.
  const double grows = static_cast<double>(room.objects) / static_cast<double>(std::max<size_t>(1, s.objectCount()));
  engine::BlockPool::KeepFree(kDebrisAtOnce * grows);
  if (auto* world = s.GetService<engine::PhysicsWorld>()) {
    // Height bands over the tiers made from the top down; a tall tower's
    // waiting tiers get theirs as they come, like their other lists.
    const size_t tiersDown = _plan.pending() ? _plan.tiers[_plan.next].index : templates.size();
    const float top = transform().position().y + kRoomAboveTower;
    const float bottom = transform().position().y - _gyrelMargin * static_cast<float>(tiersDown) - kRoomAboveTower;
    const auto atOnce = static_cast<size_t>(std::ceil(kDebrisBodiesAtOnce * static_cast<double>(room.bodies)));
    world->KeepRoom({room.statics, room.bodies, atOnce, bottom, top, 2 * tierStatics});
  }
}

const GameController::TemplateRoom& GameController::RoomOf(const engine::Object& original) {
  auto [it, fresh] = _templateRooms.try_emplace(&original);
  if (fresh) {
    it->second.copy.AddCopyOf(original, _debrisRooms);
    it->second.debris.AddDebrisOf(original, _debrisRooms);
  }
  return it->second;
}

void GameController::CountRoomAhead() {
  // One template a frame, on the start screen and the panels between runs
  // (counting takes from the heap, which play does not): the change into a
  // level then finds its templates counted, where a tall tower's change frame
  // had spent half its time counting those it had not met.
  const GameRoot* root = GameRoot::Instance();
  const GyrelConfig* config = root ? root->GyrelConfig : nullptr;
  if (!config) return;
  const GyrelConfig::TemplateList* lists[] = {&config->StartGroup, &config->Easy,    &config->Normal, &config->Hard,
                                              &config->VeryHard,   &config->Insane, &config->Joker};
  while (_countAhead.list < std::size(lists)) {
    const GyrelConfig::TemplateList& list = *lists[_countAhead.list];
    if (_countAhead.item >= list.size()) {
      ++_countAhead.list;
      _countAhead.item = 0;
      continue;
    }
    const engine::Object* original = list[_countAhead.item++];
    if (original && !_templateRooms.contains(original)) {
      RoomOf(*original);
      return;
    }
  }
}

engine::Object& GameController::MakeTier(size_t index, const engine::Object& original) {
  engine::Object& tier = scene().Instantiate(original, &transform());
  tier.transform().SetLocalPosition({0, -static_cast<float>(index) * _gyrelMargin, 0});
  return tier;
}

void GameController::PlaceTier(engine::Object& tier, float yaw) {
  engine::Scene& s = scene();
  tier.transform().SetLocalRotation(math::Euler(0, yaw, 0));
  const Vector3 at = tier.transform().position();
  const engine::Quaternion flat = math::Euler(90, 0, 0);
  s.Instantiate(*gyrelCircleTemplate, at, flat, &tier.transform());
  s.Instantiate(*gyrelCircleTemplate, at + 2.5f * math::kUp, flat, &tier.transform());
  _gyrelList.push_back(&tier);
}

void GameController::MakeWaitingTier() {
  const TowerPlan::Tier& t = _plan.tiers[_plan.next++];
  engine::Random& random = scene().random();
  random.Replay(std::span<const uint32_t>(_plan.draws).subspan(t.firstDraw, t.drawCount));
  engine::Object& tier = MakeTier(t.index, *t.original);
  if (!random.EndReplay()) {
    spdlog::warn("[tower] a copy of {} took other random draws than its first copy; tier {} may differ from a "
                 "tower made at once",
                 t.original->name(), t.index);
  }
  PlaceTier(tier, t.yaw);
  // Its moving blocks turn as far as those made with the tower have.
  if (_plan.frameSeconds.empty()) return;
  _obstacles.clear();
  tier.GetComponentsInChildren<Obstacle>(_obstacles);
  for (Obstacle* o : _obstacles) o->CatchUp(_plan.frameSeconds);
}

void GameController::ContinueTower() {
  TakeDownOldTiers();
  if (!_plan.pending()) return;
  // The pieces made at assembly move in this frame's steps once they have
  // had their first-frame step (in the frame of the assembly, when it came
  // before the frame steps); those made now move from the next frame on.
  if (_plan.madeAtAssembly && _plan.madeAtAssembly->started()) _plan.madeAtAssembly = nullptr;
  if (!_plan.madeAtAssembly) _plan.frameSeconds.push_back(scene().time().deltaTime());
  MakeWaitingTiers(kTiersMadePerFrame);
}

void GameController::FinishTower() {
  for (engine::Object* tier : _oldTiers) scene().Destroy(*tier);
  _oldTiers.clear();
  MakeWaitingTiers(std::numeric_limits<int>::max());
}

void GameController::MakeWaitingTiers(int atLeast) {
  if (!_plan.pending()) return;
  // The tiers are made in the tower's frame as it stood at assembly, as a
  // tower made at once was; the turn since is given back after.
  const engine::Quaternion turn = transform().localRotation();
  transform().SetLocalRotation(_plan.rootTurn);
  const float madeAbove = _ball ? _ball->transform().position().y - kTiersMadeAhead : 0;
  for (int made = 0; _plan.pending(); ++made) {
    const float y = -static_cast<float>(_plan.tiers[_plan.next].index) * _gyrelMargin;
    if (made >= atLeast && y < madeAbove) break;
    MakeWaitingTier();
  }
  transform().SetLocalRotation(turn);
  if (!_plan.pending()) _plan.Drop();
}

void GameController::ClearLevel() {
  // The top of the tower goes now; a tall tower's lower tiers, which nobody
  // sees or reaches, go in the next frames (TakeDownOldTiers).
  const float now = -kTiersMadeAhead;
  for (engine::Object* tier : _gyrelList) {
    if (tier->transform().localPosition().y >= now) {
      scene().Destroy(*tier);
    } else {
      _oldTiers.push_back(tier);
    }
  }
  // Lowest last, so they are taken from the back, top first.
  std::sort(_oldTiers.begin(), _oldTiers.end(), [](const engine::Object* a, const engine::Object* b) {
    return a->transform().localPosition().y < b->transform().localPosition().y;
  });
  _gyrelList.clear();
  _plan.Drop();
  Trace::Get().Emit("tower_cleared");
}

void GameController::TakeDownOldTiers() {
  const float nearBall = _ball ? _ball->transform().position().y - kTiersMadeAhead : 0;
  for (int taken = 0; !_oldTiers.empty(); ++taken) {
    engine::Object* tier = _oldTiers.back();
    if (taken >= kTiersTakenDownPerFrame && tier->transform().position().y < nearBall) break;
    scene().Destroy(*tier);
    _oldTiers.pop_back();
  }
}

}  // namespace gyrel
