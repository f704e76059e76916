#include "engine/audio/AudioSource.h"

#include <AL/al.h>
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#endif

#include <algorithm>
#include <utility>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"

namespace engine {

namespace {

#ifndef __EMSCRIPTEN__
// Mixer groups may lift a source above 0 dB; OpenAL's default ceiling is 1.
// (The browser's OpenAL caps no gain, and refuses a ceiling above 1: its
// refusal would stay behind as the error the next upload of a clip reads.)
constexpr float kMaxVoiceGain = 16.0f;
#endif

void SetUpVoice(ALuint voice) {
  alSourcei(voice, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(voice, AL_POSITION, 0.0f, 0.0f, 0.0f);
  alSourcef(voice, AL_ROLLOFF_FACTOR, 0.0f);
#ifdef AL_DIRECT_CHANNELS_SOFT
  alSourcei(voice, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
#endif
#ifndef __EMSCRIPTEN__
  alSourcef(voice, AL_MAX_GAIN, kMaxVoiceGain);
#endif
  alSourcef(voice, AL_GAIN, 0.0f);
}

bool Sounding(ALuint voice) {
  ALint state = AL_STOPPED;
  alGetSourcei(voice, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

}  // namespace

AudioSource::AudioSource(AudioSystem& system, bool withDevice) : _system(&system) {
  if (withDevice) AttachVoices();
}

void AudioSource::AttachVoices() {
  if (_withDevice) return;
  _withDevice = true;
  _system->Bind();
  for (Voice& v : _voices) {
    alGenSources(1, &v.id);
    SetUpVoice(v.id);
    alSourcef(v.id, AL_PITCH, _pitch);
  }
  alSourcei(_voices[kMain].id, AL_LOOPING, _loop ? AL_TRUE : AL_FALSE);
  ApplyGains();
}

AudioSource::~AudioSource() {
  if (_output) _output->Unroute(*this);
  if (!_withDevice) return;
  _system->Bind();
  for (Voice& v : _voices) {
    alSourceStop(v.id);
    alDeleteSources(1, &v.id);
  }
}

void AudioSource::SetClip(const AudioClip* clip) { _clip = clip; }

void AudioSource::SetPitch(float pitch) {
  _pitch = std::max(pitch, 0.0f);
  if (!_withDevice) return;
  _system->Bind();
  alSourcef(_voices[kMain].id, AL_PITCH, _pitch);
  for (int i = kFirstOneShot; i < kVoices; ++i) alSourcef(_voices[i].id, AL_PITCH, _pitch);
}

void AudioSource::SetVolume(float volume) {
  const float before = _volume;
  _volume = std::clamp(volume, 0.0f, 1.0f);
  ++_volumeWrites;
  if (!_withDevice) return;
  // A louder level goes past the bus before any voice gets it; a quieter one
  // cannot clip (the fire loop's fade writes one every frame).
  if (_volume > before) {
    _system->UpdateBus(0.0);
  } else {
    ApplyGains();
  }
}

void AudioSource::SetLoop(bool loop) {
  _loop = loop;
  if (!_withDevice) return;
  _system->Bind();
  alSourcei(_voices[kMain].id, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void AudioSource::SetOutput(AudioMixer* mixer) {
  if (_output == mixer) return;
  if (_output) _output->Unroute(*this);
  _output = mixer;
  if (_output) _output->Route(*this);
  if (_withDevice) _system->UpdateBus(0.0);
}

float AudioSource::MixerGain() const { return _output ? _output->gain() : 1.0f; }

float AudioSource::BaseGain(int slot) const {
  if (slot == kFading || _system->muted()) return 0.0f;
  const float base = _volume * MixerGain();
  return slot == kMain ? base : base * _voices[slot].scale;
}

void AudioSource::SetVoiceGain(Voice& voice, float gain) {
  // The bus sets every voice's gain each frame; most keep theirs, and each
  // call costs a crossing into the browser's audio code on the web.
  if (gain != voice.gain) {
    voice.gain = gain;
    alSourcef(voice.id, AL_GAIN, gain);
  }
  // A device mixes whenever it likes: a glide may start from any gain given
  // since the last frame.
  if (_system->output() == AudioSystem::Output::kDevice) {
    voice.frameMax = std::max(voice.frameMax, gain);
    voice.mixedGain = std::max(voice.mixedGain, gain);
  }
}

void AudioSource::ApplyGains() {
  if (!_withDevice) return;
  _system->Bind();
  const float bus = _system->busGain();
  for (int i = 0; i < kVoices; ++i) SetVoiceGain(_voices[i], BaseGain(i) * bus);
}

void AudioSource::FadeOutMain() {
  if (!Sounding(_voices[kMain].id)) {
    alSourceStop(_voices[kMain].id);
    _voices[kMain].starting = false;
    return;
  }
  // The voice cut before has been silent since then: it can be stopped
  // without a sound and take the new clip, while this one glides to 0.
  alSourceStop(_voices[kFading].id);
  std::swap(_voices[kMain], _voices[kFading]);
  SetVoiceGain(_voices[kFading], 0.0f);
  alSourcei(_voices[kFading].id, AL_LOOPING, AL_FALSE);
}

void AudioSource::Play() {
  if (!_withDevice) return;
  _system->Bind();
  FadeOutMain();
  if (!_clip) return;
  Voice& main = _voices[kMain];
  alSourcei(main.id, AL_BUFFER, static_cast<ALint>(_system->BufferFor(*_clip)));
  alSourcei(main.id, AL_LOOPING, _loop ? AL_TRUE : AL_FALSE);
  alSourcef(main.id, AL_PITCH, _pitch);
  main.clip = _clip;
  main.starting = true;
  // The bus makes room for the new sound (and sets every gain, this voice's
  // included) before the mixer can hear it.
  _system->UpdateBus(0.0);
  alSourcePlay(main.id);
}

void AudioSource::Stop() {
  if (!_withDevice) return;
  _system->Bind();
  FadeOutMain();
}

void AudioSource::PlayOneShot(const AudioClip& clip, float volumeScale) {
  if (!_withDevice) return;
  _system->Bind();
  // A free voice if there is one; otherwise the one started longest ago.
  int slot = _nextOneShot;
  for (int i = 0; i < kOneShotVoices; ++i) {
    const int candidate = (_nextOneShot + i) % kOneShotVoices;
    if (!Sounding(_voices[kFirstOneShot + candidate].id)) {
      slot = candidate;
      break;
    }
  }
  _nextOneShot = (slot + 1) % kOneShotVoices;
  Voice& voice = _voices[kFirstOneShot + slot];
  voice.scale = std::max(volumeScale, 0.0f);
  alSourceStop(voice.id);
  alSourcei(voice.id, AL_BUFFER, static_cast<ALint>(_system->BufferFor(clip)));
  alSourcei(voice.id, AL_LOOPING, AL_FALSE);
  alSourcef(voice.id, AL_PITCH, _pitch);
  voice.clip = &clip;
  voice.starting = true;
  _system->UpdateBus(0.0);
  alSourcePlay(voice.id);
}

bool AudioSource::isPlaying() const {
  if (!_withDevice) return false;
  _system->Bind();
  return Sounding(_voices[kMain].id);
}

// --- The master bus's view --------------------------------------------------------

void AudioSource::DescribeVoices(std::vector<BusVoice>& out, int outputRate) const {
  for (int i = 0; i < kVoices; ++i) {
    const Voice& v = _voices[i];
    if (!v.clip) continue;
    if (!v.starting && !Sounding(v.id)) continue;
    BusVoice b;
    b.clip = v.clip;
    b.starting = v.starting;
    if (Sounding(v.id)) {
      ALfloat offset = 0.0f;
      alGetSourcef(v.id, AL_SAMPLE_OFFSET, &offset);
      b.position = offset;
    }
    b.step = static_cast<double>(_pitch) * v.clip->sampleRate() / std::max(outputRate, 1);
    b.loop = i == kMain && _loop;
    b.gainFrom = v.mixedGain;
    b.gainTo = BaseGain(i);
    b.followsBus = i != kFading;
    out.push_back(b);
  }
}

void AudioSource::MarkMixed(bool exact) {
  for (Voice& v : _voices) {
    v.starting = false;
    if (exact) {
      v.mixedGain = v.gain;
    } else {
      v.mixedGain = std::max(v.frameMax, v.gain);
      v.frameMax = v.gain;
    }
  }
}

}  // namespace engine
