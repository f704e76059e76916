#pragma once
// The player's ball: falls and bounces straight up and down beside the tower's
// axis while the player turns the tower beneath it.

#include "engine/core/Component.h"
#include "engine/wiring/View.h"
#include "gyrel/view/PhaseOrder.h"

namespace engine {
class Injector;
}

namespace gyrel {

class GameController;
class UIController;
class IFirebaseService;

/// The ball.
class BallController : public engine::ComponentT<BallController, engine::View> {
 public:
  static constexpr const char* kTypeName = "BallController";

  /// The world position of the ball at every start and restart.
  static constexpr engine::Vector3 kStartPosition{-0.47f, 1.0f, 0.0f};

  GameController* _gameController = nullptr;
  UIController* _uiController = nullptr;
  IFirebaseService* FirebaseService = nullptr;
  int _score = 0;

  void Inject(engine::Injector& injector) override;
  void VisitFields(engine::FieldVisitor& v) override;
  std::string CheckAuthored() const override;
  int Order() const override { return order::kBall; }

  /// Begins a level run.
  void StartGame();
  /// Puts the ball back into play at the start position.
  void ResetBall();
  /// Brings a dead ball back above the point of death.
  void Revive();
  /// Moves the ball to a world position.
  void MoveTo(const engine::Vector3& position);

  bool IsGamePlaying() const { return _isGamePlaying; }
  void SetIsGamePlaying(bool playing) { _isGamePlaying = playing; }

 private:
  bool _isGamePlaying = false;
};

}  // namespace gyrel
