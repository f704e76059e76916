#pragma once
// The scene's root: holds the three configuration assets and creates the
// wiring context, which starts the application as soon as it exists.

#include <memory>

#include "engine/core/Component.h"

namespace gyrel {

struct GyrelConfig;
struct LevelConfig;
struct AdmobConfig;
struct GameSettings;
class GameContext;

/// The context root of the game scene.
class GameRoot : public engine::ComponentT<GameRoot> {
 public:
  static constexpr const char* kTypeName = "GameRoot";

  GameRoot();
  GameRoot(const GameRoot& other);
  ~GameRoot() override;

  /// The one root of the running scene (cleared when its object is destroyed).
  static GameRoot* Instance() { return _instance; }

  const struct GyrelConfig* GyrelConfig = nullptr;
  const struct LevelConfig* LevelConfig = nullptr;
  const struct AdmobConfig* AdmobConfig = nullptr;
  /// The deployment settings (service addresses, account ids).
  const struct GameSettings* Settings = nullptr;

  /// The wiring context, once created.
  GameContext* context() const { return _context; }

  std::string CheckAuthored() const override;
  void Awake() override;
  void OnDestroy() override;

 private:
  static inline GameRoot* _instance = nullptr;
  // Owned by the scene: the context and its singletons live as long as the scene.
  GameContext* _context = nullptr;
};

}  // namespace gyrel
