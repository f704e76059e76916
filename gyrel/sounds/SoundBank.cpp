#include "gyrel/sounds/SoundBank.h"

#include <cassert>
#include <future>
#include <iterator>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/LoadingLaunch.h"
#include "gyrel/sounds/SoundRecipes.h"

namespace gyrel {

namespace {

struct Recipe {
  const char* name;
  engine::AudioClip (*make)();
};
// The clips by name, in the order of the ball's sound table, the fire loop last.
constexpr Recipe kRecipes[] = {
    {"bounceClip", sounds::MakeBounce},   {"gyrelCrumbleClip", sounds::MakeCrumble},
    {"gyrelplosionClip", sounds::MakePlosion}, {"wooshClip", sounds::MakeWoosh},
    {"boostClip", sounds::MakeBoost},     {"soundBarrierClip", sounds::MakeSoundBarrier},
    {"deathClip", sounds::MakeDeath},     {"winClip", sounds::MakeWin},
    {"fireLoop", sounds::MakeFireLoop}};

engine::AudioClip Make(const Recipe& recipe) {
  engine::AudioClip clip = recipe.make();
  assert(clip.name() == recipe.name && "SoundBank: a recipe names its clip differently from the table");
  return clip;
}

}  // namespace

SoundBank::SoundBank(Making making) {
  _clips.reserve(std::size(kRecipes));
  if (making == Making::OneAtATime) {
    // One silent frame under each name; MakeNext puts the sound in its place.
    for (const Recipe& recipe : kRecipes) _clips.emplace_back(recipe.name, 48000, 1, std::vector<float>(1, 0.0f));
    return;
  }
  // Each recipe is independent and seeds its own noise, so the clips are
  // synthesised side by side (the start-up waits for the slowest, not the
  // sum) and come out the same every time. Where threads are not available
  // the recipes simply run one after the other.
  std::vector<std::future<engine::AudioClip>> jobs;
  jobs.reserve(std::size(kRecipes));
  for (const Recipe& recipe : kRecipes) jobs.push_back(std::async(engine::kLoadingLaunch, Make, std::cref(recipe)));
  for (auto& job : jobs) _clips.push_back(job.get());
  _made = _clips.size();
}

bool SoundBank::MakeNext(engine::AudioSystem* system) {
  if (_made >= _clips.size()) return false;
  engine::AudioClip& clip = _clips[_made];
  clip = Make(kRecipes[_made]);
  ++_made;
  if (system) system->Preload(clip);
  return true;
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
