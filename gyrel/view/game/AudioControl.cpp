#include "gyrel/view/game/AudioControl.h"

#include <cassert>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "gyrel/view/PhaseOrder.h"

namespace gyrel {

// --- Fields and creation ------------------------------------------------------

AudioControl::AudioControl(const AudioControl& other)
    : engine::ComponentT<AudioControl, engine::View>(other),
      soundOn(other.soundOn),
      mainSource(other.mainSource),
      fireLoopSource(other.fireLoopSource),
      mixerGroup(other.mixerGroup) {}

// Made and ended here, where the fallback mixer group is a complete type.
AudioControl::AudioControl() = default;
AudioControl::~AudioControl() = default;

int AudioControl::Order() const { return order::kAudio; }

void AudioControl::VisitFields(engine::FieldVisitor& v) {
  v.Field("soundOn", soundOn);
  v.Ref("mainSource", mainSource, engine::kRequired);
  v.Ref("fireLoopSource", fireLoopSource, engine::kRequired);
  v.Field("mixer", mixerGroup);
}

std::string AudioControl::CheckAuthored() const {
  if (std::string fault = CheckRequired(); !fault.empty()) return fault;
  if (mixerGroup.empty()) return "mixer must name the group that exposes \"vol\"";
  return {};
}

void AudioControl::Awake() {
  engine::View::Awake();
  // The group is an asset of the audio system, not a scene object: look it up
  // once here. Without an audio system the game is silent anyway, and a
  // private group keeps "vol" readable.
  if (!mixer) {
    if (auto* system = scene().GetService<engine::AudioSystem>()) {
      mixer = system->FindMixer(mixerGroup);
    }
  }
  if (!mixer) {
    _fallbackMixer = std::make_unique<engine::AudioMixer>(mixerGroup);
    mixer = _fallbackMixer.get();
  }
}

// --- Frame --------------------------------------------------------------------

void AudioControl::Update() {
  if (!fireLoopSource) return;
  engine::AudioSource& fire = Fire();
  const float volume = fire.volume();
  // The fire is heard while super speed lasts and time runs: on the pause
  // screen (time stands still) it fades as when super speed ends, and it is
  // back at its full level in the first frame that time runs again.
  const bool timeRuns = scene().time().timeScale() > 0.0f;
  if (fireLoopOn && timeRuns) {
    if (volume != kFireLoopVolume) fire.SetVolume(kFireLoopVolume);
    return;
  }
  if (volume == 0.0f) return;
  // A fixed step per frame; the last step (0.025 or less, allowing for float
  // rounding on the way down from 0.7) lands exactly on 0.
  constexpr float kRounding = 1e-5f;
  fire.SetVolume(volume <= kFireFadePerFrame + kRounding ? 0.0f : volume - kFireFadePerFrame);
}

// --- Operations -----------------------------------------------------------------

engine::AudioSource& AudioControl::Main() {
  assert(mainSource && "AudioControl: mainSource is not set in the scene");
  return mainSource->source();
}

engine::AudioSource& AudioControl::Fire() {
  assert(fireLoopSource && "AudioControl: fireLoopSource is not set in the scene");
  return fireLoopSource->source();
}

void AudioControl::PlaySound(const engine::AudioClip* clip, float pitch, float volume) {
  if (!soundOn) return;
  engine::AudioSource& main = Main();
  main.SetPitch(pitch);
  main.SetClip(clip);
  main.SetVolume(volume);
  main.Play();
}

void AudioControl::ForcePlaySound(const engine::AudioClip* clip) {
  if (!soundOn || !clip) return;
  Main().PlayOneShot(*clip);
}

void AudioControl::PlayFireLoop() {
  if (!soundOn) return;
  fireLoopOn = true;
  Fire().SetVolume(kFireLoopVolume);
}

void AudioControl::StopFireLoop() {
  // A stop counts even with the sound switched off: super speed that ends
  // while muted must not leave the loop roaring once the sound is back on.
  fireLoopOn = false;
}

void AudioControl::TurnOnVolume() { mixer->SetFloat("vol", kVolumeOnDecibels); }

void AudioControl::TurnOffVolume() { mixer->SetFloat("vol", kVolumeOffDecibels); }

}  // namespace gyrel
