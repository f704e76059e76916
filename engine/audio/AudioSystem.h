#pragma once
// The audio device and everything made on it: sources, mixer groups and the
// clips' uploaded buffers. Three ways to open one:
//   OpenDefault  - the machine's default output; without one (CI, a server)
//                  the system runs silently and logs one warning;
//   OpenLoopback - OpenAL Soft's loopback device, which renders sample
//                  frames only when asked: tests and --audio-out (desktop only);
//   CreateSilent - no output at all, on purpose (headless runs);
//   OpenDeferred - the default output, opened later by OpenDeferredDevice:
//                  the browser's first frame does not wait for its audio
//                  context (nothing sounds before the player's first touch).
// The system must outlive its sources' users (destroy the scene first).

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/MasterBus.h"
#include "engine/audio/WavWriter.h"

namespace engine {

/// One audio device with its sources, mixer groups and clip buffers.
class AudioSystem {
 public:
  /// What the system plays to.
  enum class Output { kSilent, kDevice, kLoopback };

  /// The named device (nullptr: the default one); silent with one warning if it cannot open.
  static std::unique_ptr<AudioSystem> OpenDefault(const char* deviceName = nullptr);
  /// A system that plays nothing, without a warning.
  static std::unique_ptr<AudioSystem> CreateSilent();
  /// A system that plays nothing until OpenDeferredDevice opens the named
  /// device (nullptr: the default one).
  static std::unique_ptr<AudioSystem> OpenDeferred(const char* deviceName = nullptr);
  /// Opens the device OpenDeferred put off: the sources made so far get
  /// their voices with the settings they were given, the clips known so far
  /// are uploaded. Silent with one warning if it cannot open. False when no
  /// device was waiting.
  bool OpenDeferredDevice();
  /// Whether a device waits for OpenDeferredDevice.
  bool deviceDeferred() const { return _deferred; }
  /// A loopback device mixing to stereo float at `sampleRate`; nullptr with `error` if unavailable.
  static std::unique_ptr<AudioSystem> OpenLoopback(int sampleRate, std::string* error);
  /// A loopback device whose RenderFrame output goes to a 16-bit stereo WAV at
  /// `path`. The master bus keeps the game's mix below full scale; anything
  /// louder (samples played straight to Render) is clipped in the file.
  static std::unique_ptr<AudioSystem> OpenLoopbackToWav(const std::string& path, int sampleRate,
                                                        std::string* error);

  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;
  /// Finishes the WAV (if any) and closes the device.
  ~AudioSystem();

  Output output() const { return _output; }
  /// True when nothing is heard or rendered.
  bool silent() const { return _output == Output::kSilent; }
  /// Output frames per second (0 when silent).
  int sampleRate() const { return _sampleRate; }

  /// A new source, owned by the system, at pitch 1 and volume 1.
  AudioSource& CreateSource();
  /// Ends a source made by CreateSource.
  void DestroySource(AudioSource& source);
  /// A new mixer group, owned by the system, with its volume parameter at 0 dB.
  AudioMixer& CreateMixer(std::string name, std::string volumeParameter = "vol");
  /// A mixer group by name, or nullptr.
  AudioMixer* FindMixer(std::string_view name) const;

  /// Makes a clip known by name (not owned: it must outlive the system's use of it).
  void RegisterClip(const AudioClip& clip);
  /// A registered clip by name, or nullptr.
  const AudioClip* FindClip(std::string_view name) const;
  /// Uploads a clip now, so its first play allocates nothing.
  void Preload(const AudioClip& clip);

  /// Silences the whole output (true) or gives it back, whatever the
  /// sources and mixer groups are set to: the window is away. The sounds
  /// play on, unheard; the change glides in within one mixed block.
  void SetMuted(bool muted);
  bool muted() const { return _muted; }

  /// The master bus's gain, shared by every voice: 1 unless what plays would
  /// otherwise pass full scale (see MasterBus.h).
  float busGain() const { return _busGain; }
  /// Works the bus gain out again from what plays now and gives every voice
  /// its gain. The gain falls at once as far as the coming mix needs; it
  /// rises back over `seconds` (0: it does not rise).
  void UpdateBus(double seconds);

  /// Loopback only: mixes the next `frames` stereo frames into `interleaved`
  /// (2 floats a frame). Silent systems write zeros.
  void Render(float* interleaved, size_t frames);
  /// Once a game frame, whatever the output: the master bus moves on by
  /// `seconds`. Loopback: mixes `seconds` of sound (carrying the fraction of a
  /// frame to the next call, so 1/60 s a frame stays aligned) and appends it
  /// to the WAV, if one is open. Returns the frames rendered. No allocation.
  size_t RenderFrame(double seconds);
  /// Finishes the WAV file now; false with `error` if writing it failed.
  bool FinishWav(std::string* error);

 private:
  AudioSystem() = default;
  bool OpenDevice(const char* deviceName, std::string* error);
  bool OpenLoopbackDevice(int sampleRate, std::string* error);
  bool CreateContext(const int* attributes, std::string* error);
  /// Makes this system's context the current one before any AL call.
  void Bind() const;
  /// The device buffer holding `clip`, uploading it the first time (0 when silent).
  unsigned int BufferFor(const AudioClip& clip);

  Output _output = Output::kSilent;
  int _sampleRate = 0;
  void* _device = nullptr;   // ALCdevice*
  void* _context = nullptr;  // ALCcontext*
  void* _renderSamples = nullptr;  // alcRenderSamplesSOFT
  std::vector<std::unique_ptr<AudioSource>> _sources;
  std::vector<std::unique_ptr<AudioMixer>> _mixers;
  std::vector<const AudioClip*> _clips;
  std::vector<std::pair<uint64_t, unsigned int>> _buffers;  // clip id -> device buffer
  std::vector<float> _scratch;  // one render block, sized at open
  std::unique_ptr<MasterBus> _bus;  // sized at open, for the output's rate
  std::vector<BusVoice> _busVoices;  // room for every voice, kept between uses
  float _busGain = 1.0f;
  bool _muted = false;
  bool _deferred = false;
  std::string _deferredName;  // the device OpenDeferredDevice opens ("": the default one)
  size_t _glideFrames = 0;  // frames over which the mixer glides a voice to a new gain
  double _pendingFrames = 0.0;
  WavWriter _wav;

  friend class AudioSource;
};

}  // namespace engine
