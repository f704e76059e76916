#pragma once
// A sound emitter: one clip played from the start (Play), which cuts what the
// source played before, plus overlapping one-shots that leave it alone. Pitch
// and volume belong to the source and apply to everything it is playing, its
// one-shots included; the mixer group it is routed to scales all of it.
// A cut is not a click: the cut sound hands over to a second voice and glides
// to silence within the next mixed block (about one frame).
// Without a device a source keeps its settings and plays silently. Every
// voice also goes through the system's master bus (see MasterBus.h).

#include <array>
#include <cstdint>
#include <vector>

#include "engine/audio/MasterBus.h"

namespace engine {

class AudioClip;
class AudioMixer;
class AudioSystem;

/// A voice for one clip plus a few voices for overlapping one-shots.
class AudioSource {
 public:
  /// Overlapping one-shots per source; a further one takes the oldest voice.
  static constexpr int kOneShotVoices = 8;

  /// A source with no device behind it: it keeps its settings and plays nothing.
  AudioSource() = default;
  AudioSource(const AudioSource&) = delete;
  AudioSource& operator=(const AudioSource&) = delete;
  ~AudioSource();

  /// The clip that Play starts (not playing it yet).
  void SetClip(const AudioClip* clip);
  const AudioClip* clip() const { return _clip; }
  /// Playback rate: 2 plays twice as fast, an octave up, in half the time. At least 0.
  void SetPitch(float pitch);
  float pitch() const { return _pitch; }
  /// Level, clamped to [0, 1].
  void SetVolume(float volume);
  float volume() const { return _volume; }
  /// Whether Play repeats the clip seamlessly until stopped.
  void SetLoop(bool loop);
  bool loop() const { return _loop; }
  /// The mixer group this source goes through (nullptr: straight to the output).
  void SetOutput(AudioMixer* mixer);
  AudioMixer* output() const { return _output; }

  /// Plays the clip from its start, cutting what Play started before (faded
  /// out within a frame). One-shots go on.
  void Play();
  /// Stops what Play started (faded out within a frame); one-shots go on.
  void Stop();
  /// Plays `clip` once on top of whatever is playing, at the source's pitch and
  /// volume times `volumeScale`.
  void PlayOneShot(const AudioClip& clip, float volumeScale = 1.0f);
  /// Whether what Play started is still sounding (false without a device).
  bool isPlaying() const;
  /// How many times SetVolume was called: shows whether a step wrote the volume.
  uint32_t volumeWrites() const { return _volumeWrites; }

 private:
  // One OpenAL voice and what the master bus needs to know of it.
  struct Voice {
    unsigned int id = 0;
    const AudioClip* clip = nullptr;
    /// A one-shot's share of the source's volume.
    float scale = 1.0f;
    /// The gain last given to OpenAL (bus gain included).
    float gain = 0.0f;
    /// Where the mixer's glide to a new gain starts from.
    float mixedGain = 0.0f;
    /// The highest gain given since the last frame (device only).
    float frameMax = 0.0f;
    /// Started since the last mix: it takes its gain at once.
    bool starting = false;
  };
  static constexpr int kMain = 0;
  static constexpr int kFading = 1;
  static constexpr int kFirstOneShot = 2;
  static constexpr int kVoices = kFirstOneShot + kOneShotVoices;

  AudioSource(AudioSystem& system, bool withDevice);
  /// Gives a source made without a device its voices, set as the source is
  /// (the system's device has just opened).
  void AttachVoices();
  /// The voice's gain before the bus: the source's volume, the group's level,
  /// the one-shot's share; 0 for the voice gliding out, and while the system is muted.
  float BaseGain(int slot) const;
  void ApplyGains();
  void SetVoiceGain(Voice& voice, float gain);
  float MixerGain() const;
  /// Hands what the main voice plays over to the fading voice, silenced.
  void FadeOutMain();
  /// Describes every voice that sounds, or is about to start, to the bus.
  void DescribeVoices(std::vector<BusVoice>& out, int outputRate) const;
  /// The mixer has just mixed (loopback) or may have (device): glides start
  /// from the gains given since.
  void MarkMixed(bool exact);

  AudioSystem* _system = nullptr;
  const AudioClip* _clip = nullptr;
  AudioMixer* _output = nullptr;
  float _pitch = 1.0f;
  float _volume = 1.0f;
  bool _loop = false;
  bool _withDevice = false;
  // [kMain] is what Play started, [kFading] the sound Play last cut, gliding
  // to silence; the rest are the one-shots.
  std::array<Voice, kVoices> _voices{};
  int _nextOneShot = 0;
  uint32_t _volumeWrites = 0;

  friend class AudioSystem;
  friend class AudioMixer;
};

}  // namespace engine
