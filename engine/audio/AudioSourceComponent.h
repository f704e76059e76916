#pragma once
// A scene object's audio source, as content authors it: the clip by name, its
// level, pitch, looping, whether it starts on its own and the mixer group it
// goes through. It makes its source on the scene's audio system (the
// AudioSystem service); a scene without one gets a silent source, so the game
// runs the same without sound.

#include <memory>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSystem;

/// The "AudioSource" component.
class AudioSourceComponent : public ComponentT<AudioSourceComponent> {
 public:
  static constexpr const char* kTypeName = "AudioSource";

  // --- Authored -------------------------------------------------------------
  /// The clip's name among the audio system's registered clips ("" for none).
  std::string clip;
  /// The mixer group's name ("" goes straight to the output).
  std::string output;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  /// Starts playing the clip when the object first becomes active.
  bool playOnAwake = false;

  AudioSourceComponent() = default;
  AudioSourceComponent(const AudioSourceComponent& other);
  ~AudioSourceComponent() override;

  void VisitFields(FieldVisitor& v) override;
  std::string CheckAuthored() const override;
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

  /// The live source (made on first use, so other components may reach it in
  /// their own creation steps).
  AudioSource& source();

 private:
  void Release();

  AudioSource* _source = nullptr;
  AudioSystem* _system = nullptr;         // the owner of _source, when there is a device
  std::unique_ptr<AudioSource> _silent;  // the source when the scene has no audio system
  bool _playedOnAwake = false;
};

}  // namespace engine
