#pragma once
// The authored content of the game, read from the JSON files of a content
// folder and checked before anything runs: the level list, the tier
// templates by kind, the ad settings, skins, themes, settings, the other
// templates and the game scene.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/ContentError.h"
#include "engine/content/TemplateLibrary.h"
#include "gyrel/content/TierBuilder.h"
#include "gyrel/root/AdmobConfig.h"
#include "gyrel/root/GameSettings.h"
#include "gyrel/root/GyrelConfig.h"
#include "gyrel/root/LevelConfig.h"
#include "gyrel/view/ball/BallMaterialApplier.h"
#include "gyrel/view/ui/GyrelMaterialApplier.h"

namespace engine {
class Scene;
class FileSystem;
}  // namespace engine

namespace gyrel {

/// Everything loaded from a content folder.
struct GameContent {
  LevelConfig levels;
  GyrelConfig tiers;
  AdmobConfig admob;
  std::vector<BallSkinAsset> skins;
  std::vector<ColorTheme> themes;
  GameSettings settings;
  /// Settings files read after the content folder's own, in order (each
  /// replaces the keys it gives).
  std::vector<std::string> settingsOverrides;
  engine::TemplateLibrary templates;
  TierShape tierShape;
  /// The game scene's root objects by name, in the scene file's order (set
  /// when the scene loads).
  std::vector<std::string> sceneRoots;
};

/// A settings file that cannot be used (the content folder's own or one named
/// on the command line): the file, the place and the fault, told apart from
/// the authored content so the player is pointed at the right file.
class SettingsError : public engine::ContentError {
 public:
  using engine::ContentError::ContentError;
};

/// The component types the game's content can name.
void RegisterGameComponents(engine::ComponentRegistry& registry);

/// Reads the content folder `dir` into `content` and builds the templates
/// into `scene`; throws engine::ContentError naming file, place and fault
/// (a SettingsError for a settings file).
void LoadGameContent(const std::string& dir, engine::FileSystem& files, engine::Scene& scene,
                     const engine::ComponentRegistry& registry, GameContent& content);

/// Builds the game scene from `dir`/scene.json into `scene`, hands the
/// scene's components their content, and wakes the scene (GameRoot first).
void LoadGameScene(const std::string& dir, engine::FileSystem& files, engine::Scene& scene,
                   const engine::ComponentRegistry& registry, GameContent& content);

/// Builds the game scene as LoadGameScene does, with every check of the
/// load, but wakes nothing (no step of the game runs): for checking content.
void CheckGameScene(const std::string& dir, engine::FileSystem& files, engine::Scene& scene,
                    const engine::ComponentRegistry& registry, GameContent& content);

/// The tags scene objects may carry.
const std::set<std::string>& KnownTags();

}  // namespace gyrel
