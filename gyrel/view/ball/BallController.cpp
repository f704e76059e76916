#include "gyrel/view/ball/BallController.h"

#include "engine/app/Trace.h"
#include "engine/core/Object.h"
#include "engine/wiring/Injector.h"
#include "gyrel/service/firebase/IFirebaseService.h"
#include "gyrel/view/game/GameController.h"
#include "gyrel/view/ui/UIController.h"

namespace gyrel {

void BallController::Inject(engine::Injector& injector) {
  FirebaseService = &injector.Get<IFirebaseService>();
}

void BallController::VisitFields(engine::FieldVisitor& v) {
  v.Ref("_gameController", _gameController);
  v.Ref("_uiController", _uiController);
}

std::string BallController::CheckAuthored() const {
  if (!_gameController) return "BallController needs its _gameController";
  if (!_uiController) return "BallController needs its _uiController";
  return {};
}

void BallController::ResetBall() {
  transform().SetPosition(kStartPosition);
  _isGamePlaying = true;
}

void BallController::StartGame() {
  ResetBall();
  _score = _gameController->score;
  _uiController->UpdateScoreText(_score);
  _uiController->SetScoreText(_gameController->score);
  _uiController->ActivateSettings();
  engine::Trace::Get().Emit("ball_start", {{"levelNo", _gameController->levelNo}});
}

void BallController::Revive() {
  transform().SetPosition(transform().position() + engine::Vector3{0, 3, 0});
  _isGamePlaying = true;
}

void BallController::MoveTo(const engine::Vector3& position) { transform().SetPosition(position); }

}  // namespace gyrel
