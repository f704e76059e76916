#include "gyrel/sounds/SoundBank.h"

#include <cassert>

#include "engine/audio/AudioSystem.h"
#include "gyrel/sounds/SoundRecipes.h"

namespace gyrel {

SoundBank::SoundBank() {
  _clips.reserve(9);
  _clips.push_back(sounds::MakeBounce());
  _clips.push_back(sounds::MakeCrumble());
  _clips.push_back(sounds::MakePlosion());
  _clips.push_back(sounds::MakeWoosh());
  _clips.push_back(sounds::MakeBoost());
  _clips.push_back(sounds::MakeSoundBarrier());
  _clips.push_back(sounds::MakeDeath());
  _clips.push_back(sounds::MakeWin());
  _clips.push_back(sounds::MakeFireLoop());
}

const engine::AudioClip* SoundBank::Find(std::string_view name) const {
  for (const auto& c : _clips) {
    if (c.name() == name) return &c;
  }
  return nullptr;
}

const engine::AudioClip& SoundBank::Get(std::string_view name) const {
  const engine::AudioClip* clip = Find(name);
  assert(clip && "SoundBank::Get: no sound of that name");
  return *clip;
}

void SoundBank::RegisterWith(engine::AudioSystem& system) const {
  for (const auto& c : _clips) {
    system.RegisterClip(c);
    system.Preload(c);
  }
}

}  // namespace gyrel
