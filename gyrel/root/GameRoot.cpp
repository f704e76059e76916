/*
 * Publishes the scene's root as a global instance and, on Awake, creates and starts the wiring
 * context.
 */
#include "gyrel/root/GameRoot.h"

#include "engine/app/Trace.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "gyrel/root/GameContext.h"

namespace gyrel {

GameRoot::GameRoot() = default;

// A copy shares the configuration assets but starts without a context; its own Awake creates one.
GameRoot::GameRoot(const GameRoot& other)
    : engine::ComponentT<GameRoot>(other),
      GyrelConfig(other.GyrelConfig),
      LevelConfig(other.LevelConfig),
      AdmobConfig(other.AdmobConfig) {}


GameRoot::~GameRoot() {
  // The comparison keeps an older root from clearing a newer one's registration.
  if (_instance == this) _instance = nullptr;
}

std::string GameRoot::CheckAuthored() const {
  if (!GyrelConfig) return "GameRoot needs its tier templates (GyrelConfig)";
  if (!LevelConfig) return "GameRoot needs its level list (LevelConfig)";
  if (!AdmobConfig) return "GameRoot needs its ad settings (AdmobConfig)";
  return {};
}

void GameRoot::Awake() {
  // Set before the context starts, since code run during startup may look the root up.
  _instance = this;
  engine::Trace::Get().Emit("startup", [&] { return engine::Trace::Fields{{"step", "GameRoot.Awake"}}; });
  auto context = std::make_shared<GameContext>(gameObject());
  _context = context.get();
  // The scene must take ownership, or the context would die with the local pointer and leave
  // _context dangling.
  scene().KeepAlive(context);
  _context->Start();
}

void GameRoot::OnDestroy() {
  // The root's scene is going: nothing may reach its assets through Instance.
  if (_instance == this) _instance = nullptr;
}

}  // namespace gyrel
