/*
 * Caps the current level index at the end of the level list and turns that level's sequence of
 * kinds into tier templates. CreateCurrentLevel picks the level, GetLevel walks its path, and
 * GetGyrelByType draws one candidate per entry, so the same level can give a different tower each
 * time. Levels and templates are read through GameRoot::Instance(), which must be set before these
 * methods are called.
 */
#include "gyrel/model/level/LevelModel.h"

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "gyrel/root/GameRoot.h"
#include "gyrel/root/GyrelConfig.h"

namespace gyrel {

namespace {
// An empty level list gives -1, so index 0 is lowered to -1 and CreateCurrentLevel then returns no
// templates.
int LastIndex() { return static_cast<int>(GameRoot::Instance()->LevelConfig->Levels.size()) - 1; }
}  // namespace

int LevelModel::SetCurrentLevel(int value) {
  // With ten levels, 12 is stored as 9.
  _currentLevel = value > LastIndex() ? LastIndex() : value;
  return _currentLevel;
}

int LevelModel::GetCurrentLevel() {
  if (_currentLevel > LastIndex()) _currentLevel = LastIndex();
  return _currentLevel;
}

LevelModel::Templates LevelModel::CreateCurrentLevel() {
  const auto& levels = GameRoot::Instance()->LevelConfig->Levels;
  const int n = static_cast<int>(levels.size());
  if (_currentLevel < n && _currentLevel >= 0) return GetLevel(&levels[static_cast<size_t>(_currentLevel)]);
  // Only reachable when the index was set around SetCurrentLevel.
  return {};
}

// StartGroup must hold at least one template, as its first entry is read directly.
const engine::Object* LevelModel::GetStartGyrel() {
  return GameRoot::Instance()->GyrelConfig->StartGroup[0];
}

LevelModel::Templates LevelModel::GetLevel(const LevelData* level) {
  Templates list;
  if (!level) return list;
  list.reserve(level->GyrelPath.size());
  // Each entry is drawn separately, so a kind that occurs twice may yield the same template twice.
  for (GyrelEnum kind : level->GyrelPath) list.push_back(GetGyrelByType(kind));
  return list;
}

const engine::Object* LevelModel::GetGyrelByType(GyrelEnum kind) {
  const GyrelConfig& config = *GameRoot::Instance()->GyrelConfig;
  const GyrelConfig::TemplateList* candidates = nullptr;
  // Declared outside the switch because candidates may point to it until the draw below.
  GyrelConfig::TemplateList firstStartOnly;
  switch (kind) {
    case GyrelEnum::Start:
      if (_currentLevel <= 5) {
        // The first six levels always open with the first start tier.
        firstStartOnly.push_back(config.StartGroup[0]);
        candidates = &firstStartOnly;
      } else {
        candidates = &config.StartGroup;
      }
      break;
    case GyrelEnum::Easy: candidates = &config.Easy; break;
    case GyrelEnum::Normal: candidates = &config.Normal; break;
    case GyrelEnum::Hard: candidates = &config.Hard; break;
    case GyrelEnum::VeryHard: candidates = &config.VeryHard; break;
    case GyrelEnum::Insane: candidates = &config.Insane; break;
    case GyrelEnum::Joker: candidates = &config.Joker; break;
  }
  const int k = candidates ? static_cast<int>(candidates->size()) : 0;
  if (k >= 1) {
    const int r = GameRoot::Instance()->gameObject().scene().random().Range(0, k);
    return (*candidates)[static_cast<size_t>(r)];
  }
  // No template for this kind: the place holds nothing but its rings. One
  // shared empty template serves every such place.
  return config.emptyTemplate;
}

}  // namespace gyrel
