#include "gyrel/sounds/SoundBank.h"

#include <cassert>
#include <future>
#include <iterator>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/LoadingLaunch.h"
#include "gyrel/sounds/SoundRecipes.h"

namespace gyrel {

SoundBank::SoundBank() {
  // Each recipe is independent and seeds its own noise, so the clips are
  // synthesised side by side (the start-up waits for the slowest, not the
  // sum) and come out the same every time. Where threads are not available
  // the recipes simply run one after the other.
  using Recipe = engine::AudioClip (*)();
  constexpr Recipe kRecipes[] = {sounds::MakeBounce, sounds::MakeCrumble,     sounds::MakePlosion,
                                 sounds::MakeWoosh,  sounds::MakeBoost,       sounds::MakeSoundBarrier,
                                 sounds::MakeDeath,  sounds::MakeWin,         sounds::MakeFireLoop};
  std::vector<std::future<engine::AudioClip>> jobs;
  jobs.reserve(std::size(kRecipes));
  for (Recipe recipe : kRecipes) jobs.push_back(std::async(engine::kLoadingLaunch, recipe));
  _clips.reserve(jobs.size());
  for (auto& job : jobs) _clips.push_back(job.get());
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
