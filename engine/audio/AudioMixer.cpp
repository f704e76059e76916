/*
 * Turns a group's volume parameter from decibels into a linear gain, which each routed source
 * multiplies into its own level. Sources add and remove themselves through SetOutput and their
 * destructor, so the raw pointers in _routed stay valid. Nothing is pushed to voices here: a bus
 * update makes the sources read the gain again.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"

namespace engine {

AudioMixer::AudioMixer(std::string name, std::string volumeParameter) : _name(std::move(name)) {
  _parameters.push_back({std::move(volumeParameter), 0.0f});
}

AudioMixer::~AudioMixer() {
  AudioSource* withDevice = nullptr;
  for (AudioSource* s : _routed) {
    s->_output = nullptr;
    if (s->_withDevice) withDevice = s;
  }
  // Runs after every output is cleared, so the recomputed gains use 1 for the group and never read
  // this mixer.
  if (withDevice) withDevice->_system->UpdateBus(0.0);
}

float AudioMixer::DecibelsToGain(float decibels) {
  // Written so that NaN also lands on silence.
  if (!(decibels > kSilentDecibels)) return 0.0f;
  // For example, -20 dB gives 10^-1 = 0.1.
  return std::pow(10.0f, decibels / 20.0f);
}

void AudioMixer::ExposeParameter(std::string name, float value) {
  if (SetFloat(name, value)) return;
  _parameters.push_back({std::move(name), value});
}

bool AudioMixer::SetFloat(std::string_view name, float value) {
  for (size_t i = 0; i < _parameters.size(); ++i) {
    if (_parameters[i].name != name) continue;
    _parameters[i].value = value;
    if (i == 0) {
      _gain = DecibelsToGain(value);
      // The master bus looks at the new level and gives every voice its gain.
      for (AudioSource* s : _routed) {
        if (s->_withDevice) {
          // One call is enough, since it reapplies the gains of all the system's sources.
          s->_system->UpdateBus(0.0);
          break;
        }
      }
    }
    return true;
  }
  return false;
}

bool AudioMixer::GetFloat(std::string_view name, float& value) const {
  for (const Parameter& p : _parameters) {
    if (p.name == name) {
      value = p.value;
      return true;
    }
  }
  return false;
}

void AudioMixer::Route(AudioSource& source) {
  if (std::find(_routed.begin(), _routed.end(), &source) == _routed.end()) {
    _routed.push_back(&source);
  }
}

void AudioMixer::Unroute(AudioSource& source) {
  _routed.erase(std::remove(_routed.begin(), _routed.end(), &source), _routed.end());
}

}  // namespace engine
