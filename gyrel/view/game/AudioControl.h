#pragma once
// The one place through which the game plays sound. It owns the use of two
// sources set in the scene, a main one for every effect and one that loops the
// super-speed fire, and of the mixer group everything goes through. Two
// switches mute the game: soundOn stops new sounds, and the group's "vol"
// silences everything, what is already playing included.

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/wiring/View.h"

namespace engine {
class AudioClip;
class AudioMixer;
class AudioSource;
class AudioSourceComponent;
}  // namespace engine

namespace gyrel {

/// The audio control.
class AudioControl : public engine::ComponentT<AudioControl, engine::View> {
 public:
  static constexpr const char* kTypeName = "AudioControl";

  /// The fire loop's level while the ball is in super speed.
  static constexpr float kFireLoopVolume = 0.7f;
  /// The fire loop's fall per frame once super speed ends (not scaled by time).
  static constexpr float kFireFadePerFrame = 0.025f;
  /// The group's "vol" with the sound switch on and off, in decibels.
  static constexpr float kVolumeOnDecibels = 0.0f;
  static constexpr float kVolumeOffDecibels = -80.0f;

  // --- Authored -------------------------------------------------------------
  /// Master switch: while false no new sound starts and the fire loop cannot be turned up.
  bool soundOn = true;
  /// Plays every sound effect.
  engine::AudioSourceComponent* mainSource = nullptr;
  /// Loops the fire from the scene's start; only its volume is changed here.
  engine::AudioSourceComponent* fireLoopSource = nullptr;
  /// The name of the mixer group with the exposed "vol".
  std::string mixerGroup = "Master";

  // --- State ----------------------------------------------------------------
  /// The mixer group, found by name on the scene's audio system.
  engine::AudioMixer* mixer = nullptr;
  /// Whether the fire loop should be heard.
  bool fireLoopOn = false;

  AudioControl();
  AudioControl(const AudioControl& other);
  ~AudioControl() override;

  uint32_t Phases() const override { return engine::kPhaseUpdate; }
  int Order() const override;
  void VisitFields(engine::FieldVisitor& v) override;
  std::string CheckAuthored() const override;

  void Awake() override;
  /// Fades the fire loop towards silence while it is off or time stands
  /// still (the pause screen), and brings it back once time runs again.
  void Update() override;

  /// Plays `clip` from its start on the main source at `pitch` and `volume`,
  /// cutting what the source played.
  void PlaySound(const engine::AudioClip* clip, float pitch, float volume);
  /// Plays `clip` on top of what the main source plays, at its current pitch and volume.
  void ForcePlaySound(const engine::AudioClip* clip);
  /// Turns the fire loop up to its full level at once.
  void PlayFireLoop();
  /// Lets the fire loop fade out over the next frames, with the sound on or off.
  void StopFireLoop();
  /// Puts the group's "vol" at 0 dB.
  void TurnOnVolume();
  /// Puts the group's "vol" at -80 dB: silence.
  void TurnOffVolume();

 private:
  engine::AudioSource& Main();
  engine::AudioSource& Fire();

  // Stands in for a missing group (no audio system), so muting still reads back.
  std::unique_ptr<engine::AudioMixer> _fallbackMixer;
};

}  // namespace gyrel
