#include "engine/audio/AudioSource.h"

#include <AL/al.h>
#include <AL/alext.h>

#include <algorithm>
#include <utility>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"

namespace engine {

namespace {

// Mixer groups may lift a source above 0 dB; OpenAL's default ceiling is 1.
constexpr float kMaxVoiceGain = 16.0f;

void SetUpVoice(ALuint voice) {
  alSourcei(voice, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(voice, AL_POSITION, 0.0f, 0.0f, 0.0f);
  alSourcef(voice, AL_ROLLOFF_FACTOR, 0.0f);
  alSourcei(voice, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
  alSourcef(voice, AL_MAX_GAIN, kMaxVoiceGain);
}

bool Sounding(ALuint voice) {
  ALint state = AL_STOPPED;
  alGetSourcei(voice, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

}  // namespace

AudioSource::AudioSource(AudioSystem& system, bool withDevice) : _system(&system) {
  if (!withDevice) return;
  system.Bind();
  alGenSources(1, &_voice);
  alGenSources(1, &_fadingVoice);
  alGenSources(kOneShotVoices, _oneShotVoices.data());
  SetUpVoice(_voice);
  SetUpVoice(_fadingVoice);
  alSourcef(_fadingVoice, AL_GAIN, 0.0f);
  for (ALuint v : _oneShotVoices) SetUpVoice(v);
  ApplyGains();
}

AudioSource::~AudioSource() {
  if (_output) _output->Unroute(*this);
  if (!_voice) return;
  _system->Bind();
  alSourceStop(_voice);
  alDeleteSources(1, &_voice);
  alSourceStop(_fadingVoice);
  alDeleteSources(1, &_fadingVoice);
  alSourceStopv(kOneShotVoices, _oneShotVoices.data());
  alDeleteSources(kOneShotVoices, _oneShotVoices.data());
}

void AudioSource::SetClip(const AudioClip* clip) { _clip = clip; }

void AudioSource::SetPitch(float pitch) {
  _pitch = std::max(pitch, 0.0f);
  if (!_voice) return;
  _system->Bind();
  alSourcef(_voice, AL_PITCH, _pitch);
  for (ALuint v : _oneShotVoices) alSourcef(v, AL_PITCH, _pitch);
}

void AudioSource::SetVolume(float volume) {
  _volume = std::clamp(volume, 0.0f, 1.0f);
  ++_volumeWrites;
  ApplyGains();
}

void AudioSource::SetLoop(bool loop) {
  _loop = loop;
  if (!_voice) return;
  _system->Bind();
  alSourcei(_voice, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void AudioSource::SetOutput(AudioMixer* mixer) {
  if (_output == mixer) return;
  if (_output) _output->Unroute(*this);
  _output = mixer;
  if (_output) _output->Route(*this);
  ApplyGains();
}

float AudioSource::MixerGain() const { return _output ? _output->gain() : 1.0f; }

void AudioSource::ApplyGains() {
  if (!_voice) return;
  _system->Bind();
  const float base = _volume * MixerGain();
  alSourcef(_voice, AL_GAIN, base);
  for (int i = 0; i < kOneShotVoices; ++i) {
    alSourcef(_oneShotVoices[i], AL_GAIN, base * _oneShotScales[i]);
  }
}

void AudioSource::FadeOutMain() {
  if (!Sounding(_voice)) {
    alSourceStop(_voice);
    return;
  }
  // The voice cut before has been silent since then: it can be stopped
  // without a sound and take the new clip, while this one glides to 0.
  alSourceStop(_fadingVoice);
  std::swap(_voice, _fadingVoice);
  alSourcef(_fadingVoice, AL_GAIN, 0.0f);
  alSourcei(_fadingVoice, AL_LOOPING, AL_FALSE);
}

void AudioSource::Play() {
  if (!_voice) return;
  _system->Bind();
  FadeOutMain();
  if (!_clip) return;
  alSourcei(_voice, AL_BUFFER, static_cast<ALint>(_system->BufferFor(*_clip)));
  alSourcei(_voice, AL_LOOPING, _loop ? AL_TRUE : AL_FALSE);
  alSourcef(_voice, AL_PITCH, _pitch);
  alSourcef(_voice, AL_GAIN, _volume * MixerGain());
  alSourcePlay(_voice);
}

void AudioSource::Stop() {
  if (!_voice) return;
  _system->Bind();
  FadeOutMain();
}

void AudioSource::PlayOneShot(const AudioClip& clip, float volumeScale) {
  if (!_voice) return;
  _system->Bind();
  // A free voice if there is one; otherwise the one started longest ago.
  int slot = _nextOneShot;
  for (int i = 0; i < kOneShotVoices; ++i) {
    const int candidate = (_nextOneShot + i) % kOneShotVoices;
    if (!Sounding(_oneShotVoices[candidate])) {
      slot = candidate;
      break;
    }
  }
  _nextOneShot = (slot + 1) % kOneShotVoices;
  const ALuint voice = _oneShotVoices[slot];
  _oneShotScales[slot] = std::max(volumeScale, 0.0f);
  alSourceStop(voice);
  alSourcei(voice, AL_BUFFER, static_cast<ALint>(_system->BufferFor(clip)));
  alSourcei(voice, AL_LOOPING, AL_FALSE);
  alSourcef(voice, AL_PITCH, _pitch);
  alSourcef(voice, AL_GAIN, _volume * _oneShotScales[slot] * MixerGain());
  alSourcePlay(voice);
}

bool AudioSource::isPlaying() const {
  if (!_voice) return false;
  _system->Bind();
  return Sounding(_voice);
}

}  // namespace engine
