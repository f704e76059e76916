/*
 * Turns authored settings into a live AudioSource, made on the first call to source() and kept
 * until Release. With an audio system the source belongs to that system and must be handed back to
 * it; otherwise the component owns a silent one. Clip and group names are looked up only at
 * creation, so later edits to the fields don't reach a live source.
 */
#include "engine/audio/AudioSourceComponent.h"

#include <spdlog/spdlog.h>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Object.h"
#include "engine/core/QuoteText.h"
#include "engine/core/Scene.h"

namespace engine {

// Copies only the authored fields: the copy makes its own source and can still play on awake.
AudioSourceComponent::AudioSourceComponent(const AudioSourceComponent& other)
    : ComponentT<AudioSourceComponent>(other),
      clip(other.clip),
      output(other.output),
      volume(other.volume),
      pitch(other.pitch),
      loop(other.loop),
      playOnAwake(other.playOnAwake) {}

AudioSourceComponent::~AudioSourceComponent() { Release(); }

void AudioSourceComponent::VisitFields(FieldVisitor& v) {
  v.Field("clip", clip);
  v.Field("output", output);
  v.Field("volume", volume);
  v.Field("pitch", pitch);
  v.Field("loop", loop);
  v.Field("playOnAwake", playOnAwake);
}

std::string AudioSourceComponent::CheckAuthored() const {
  // SetVolume would clamp silently, so 1.5 would just play at 1; the check reports it instead.
  if (volume < 0.0f || volume > 1.0f) return "volume must lie in [0, 1]";
  if (pitch < 0.0f) return "pitch must not be negative";
  if (playOnAwake && clip.empty()) return "playOnAwake is set but no clip is named";
  return {};
}

AudioSource& AudioSourceComponent::source() {
  if (_source) return *_source;
  AudioSystem* system = gameObject().scene().GetService<AudioSystem>();
  if (system) {
    _system = system;
    _source = &system->CreateSource();
  } else {
    _silent = std::make_unique<AudioSource>();
    _source = _silent.get();
  }
  AudioSource& s = *_source;
  s.SetVolume(volume);
  s.SetPitch(pitch);
  s.SetLoop(loop);
  if (system) {
    if (!clip.empty()) {
      const AudioClip* found = system->FindClip(clip);
      if (!found) spdlog::error("audio: object {} names clip {}, which no sound bank holds",
                                QuoteForMessage(gameObject().name()), QuoteForMessage(clip));
      // An unknown name sets a null clip, so Play starts nothing.
      s.SetClip(found);
    }
    if (!output.empty()) {
      AudioMixer* mixer = system->FindMixer(output);
      if (!mixer) spdlog::error("audio: object {} names mixer group {}, which does not exist",
                                QuoteForMessage(gameObject().name()), QuoteForMessage(output));
      s.SetOutput(mixer);
    }
  }
  return s;
}

void AudioSourceComponent::Awake() { source(); }

void AudioSourceComponent::OnEnable() {
  // Like a source placed in the scene: it starts once, when first active.
  if (playOnAwake && !_playedOnAwake) {
    // Never reset, so enabling the object again doesn't restart the clip.
    _playedOnAwake = true;
    source().Play();
  }
}

void AudioSourceComponent::OnDestroy() { Release(); }

void AudioSourceComponent::Release() {
  // _system is set only for a source the system owns; a silent one is freed by the reset below.
  // Clearing the pointers makes the destructor's call harmless after OnDestroy.
  if (_source && _system) _system->DestroySource(*_source);
  _source = nullptr;
  _system = nullptr;
  _silent.reset();
}

}  // namespace engine
