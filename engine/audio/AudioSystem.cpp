#include "engine/audio/AudioSystem.h"

#include <AL/al.h>
#include <AL/alc.h>
// OpenAL Soft's extensions (loopback, the limiter); the browser's OpenAL on
// Web Audio has none of them, and no loopback device.
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#endif
// The float format of AL_EXT_float32, which the browser's OpenAL offers
// without a header that names it.
#ifndef AL_FORMAT_STEREO_FLOAT32
#define AL_FORMAT_STEREO_FLOAT32 0x10011
#endif
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cassert>
#include <cmath>

namespace engine {

namespace {

// Frames mixed per loopback call; 1/60 s at 48 kHz is 800, so one call a
// frame. OpenAL Soft mixes at most 2048 frames at a time and glides a changed
// gain across one such block, so the bus sets its gains before each block.
constexpr size_t kRenderBlockFrames = 2048;
// How fast the bus gain comes back once a loud moment has passed.
constexpr double kBusReleaseSeconds = 0.03;

ALCdevice* Dev(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* Ctx(void* p) { return static_cast<ALCcontext*>(p); }

}  // namespace

// --- Opening ------------------------------------------------------------------

std::unique_ptr<AudioSystem> AudioSystem::OpenDefault(const char* deviceName) {
  std::unique_ptr<AudioSystem> system(new AudioSystem());
  std::string error;
  if (!system->OpenDevice(deviceName, &error)) {
    spdlog::warn("audio: {}; the game runs without sound", error);
  }
  return system;
}

std::unique_ptr<AudioSystem> AudioSystem::CreateSilent() {
  return std::unique_ptr<AudioSystem>(new AudioSystem());
}

std::unique_ptr<AudioSystem> AudioSystem::OpenDeferred(const char* deviceName) {
  std::unique_ptr<AudioSystem> system(new AudioSystem());
  system->_deferred = true;
  if (deviceName) system->_deferredName = deviceName;
  return system;
}

bool AudioSystem::OpenDeferredDevice() {
  if (!_deferred) return false;
  _deferred = false;
  std::string error;
  if (!OpenDevice(_deferredName.empty() ? nullptr : _deferredName.c_str(), &error)) {
    spdlog::warn("audio: {}; the game runs without sound", error);
    return true;
  }
  _busVoices.reserve(_sources.size() * AudioSource::kVoices);
  for (const auto& source : _sources) source->AttachVoices();
  for (const AudioClip* clip : _clips) BufferFor(*clip);
  UpdateBus(0.0);
  return true;
}

std::unique_ptr<AudioSystem> AudioSystem::OpenLoopback(int sampleRate, std::string* error) {
  std::unique_ptr<AudioSystem> system(new AudioSystem());
  if (!system->OpenLoopbackDevice(sampleRate, error)) return nullptr;
  return system;
}

std::unique_ptr<AudioSystem> AudioSystem::OpenLoopbackToWav(const std::string& path,
                                                            int sampleRate, std::string* error) {
  std::unique_ptr<AudioSystem> system(new AudioSystem());
  if (!system->OpenLoopbackDevice(sampleRate, error)) return nullptr;
  if (!system->_wav.Open(path, sampleRate, 2, error)) return nullptr;
  return system;
}

bool AudioSystem::OpenDevice(const char* deviceName, std::string* error) {
  ALCdevice* device = alcOpenDevice(deviceName);
  if (!device) {
    *error = deviceName ? "cannot open audio device '" + std::string(deviceName) + "'"
                        : std::string("no audio output device");
    return false;
  }
  _device = device;
  // The master bus keeps the mix below full scale; the device's own limiter
  // stays on behind it, for a moment the bus could not foresee (a long stall
  // while the device mixes on).
#ifdef ALC_OUTPUT_LIMITER_SOFT
  const ALCint attributes[] = {ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE, 0};
#else
  const ALCint attributes[] = {0};
#endif
  if (!CreateContext(attributes, error)) return false;
  ALCint frequency = 0, refresh = 0;
  alcGetIntegerv(device, ALC_FREQUENCY, 1, &frequency);
  alcGetIntegerv(device, ALC_REFRESH, 1, &refresh);
  _sampleRate = frequency;
  _glideFrames = refresh > 0 ? static_cast<size_t>(frequency / refresh) : kRenderBlockFrames;
  _bus = std::make_unique<MasterBus>(_sampleRate);
  _output = Output::kDevice;
  return true;
}

bool AudioSystem::OpenLoopbackDevice(int sampleRate, std::string* error) {
  if (sampleRate <= 0) {
    *error = "loopback sample rate must be positive, got " + std::to_string(sampleRate);
    return false;
  }
#ifndef ALC_SOFT_loopback
  *error = "this OpenAL has no loopback device (ALC_SOFT_loopback)";
  return false;
#else
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
    *error = "the OpenAL library has no loopback device (ALC_SOFT_loopback)";
    return false;
  }
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
      alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
      alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
  auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
      alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  ALCdevice* device = open ? open(nullptr) : nullptr;
  if (!device || !render || !supported) {
    *error = "cannot open the OpenAL loopback device";
    if (device) alcCloseDevice(device);
    return false;
  }
  _device = device;
  if (!supported(device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
    *error = "the loopback device cannot render stereo float at " + std::to_string(sampleRate) +
             " Hz";
    return false;
  }
  // No HRTF and no limiter (whose look-ahead would also delay the sound): the
  // rendered samples are exactly the mix, so a test or a recording measures
  // what the game asked for, in step with the frames.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                               ALC_FORMAT_TYPE_SOFT,     ALC_FLOAT_SOFT,
                               ALC_FREQUENCY,            sampleRate,
                               ALC_HRTF_SOFT,            ALC_FALSE,
                               ALC_OUTPUT_LIMITER_SOFT,  ALC_FALSE,
                               0};
  if (!CreateContext(attributes, error)) return false;
  _renderSamples = reinterpret_cast<void*>(render);
  _sampleRate = sampleRate;
  _scratch.assign(kRenderBlockFrames * 2, 0.0f);
  _glideFrames = static_cast<size_t>(sampleRate / 60);
  _bus = std::make_unique<MasterBus>(_sampleRate);
  _output = Output::kLoopback;
  return true;
#endif
}

bool AudioSystem::CreateContext(const int* attributes, std::string* error) {
  ALCcontext* context = alcCreateContext(Dev(_device), attributes);
  if (!context) {
    *error = "cannot create an OpenAL context on the audio device";
    alcCloseDevice(Dev(_device));
    _device = nullptr;
    return false;
  }
  _context = context;
  Bind();
  // Sounds are not placed in space: every voice plays at the listener.
  alDistanceModel(AL_NONE);
  return true;
}

AudioSystem::~AudioSystem() {
  _wav.Close();
  Bind();
  _sources.clear();
  _mixers.clear();
  if (_context) {
    for (auto& [id, buffer] : _buffers) alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(Ctx(_context));
  }
  if (_device) alcCloseDevice(Dev(_device));
}

void AudioSystem::Bind() const {
  if (_context && alcGetCurrentContext() != Ctx(_context)) alcMakeContextCurrent(Ctx(_context));
}

// --- Sources, groups and clips ------------------------------------------------

AudioSource& AudioSystem::CreateSource() {
  _sources.push_back(std::unique_ptr<AudioSource>(new AudioSource(*this, !silent())));
  // Sources are made while loading: the bus's list grows here, never in play.
  _busVoices.reserve(_sources.size() * AudioSource::kVoices);
  return *_sources.back();
}

void AudioSystem::DestroySource(AudioSource& source) {
  auto it = std::find_if(_sources.begin(), _sources.end(),
                         [&](const auto& s) { return s.get() == &source; });
  assert(it != _sources.end() && "AudioSystem::DestroySource: not a source of this system");
  if (it != _sources.end()) _sources.erase(it);
}

AudioMixer& AudioSystem::CreateMixer(std::string name, std::string volumeParameter) {
  assert(!FindMixer(name) && "AudioSystem::CreateMixer: a group of that name exists");
  _mixers.push_back(std::make_unique<AudioMixer>(std::move(name), std::move(volumeParameter)));
  return *_mixers.back();
}

AudioMixer* AudioSystem::FindMixer(std::string_view name) const {
  for (const auto& m : _mixers) {
    if (m->name() == name) return m.get();
  }
  return nullptr;
}

void AudioSystem::RegisterClip(const AudioClip& clip) {
  for (const AudioClip*& known : _clips) {
    if (known->name() == clip.name()) {
      known = &clip;
      return;
    }
  }
  _clips.push_back(&clip);
}

const AudioClip* AudioSystem::FindClip(std::string_view name) const {
  for (const AudioClip* c : _clips) {
    if (c->name() == name) return c;
  }
  return nullptr;
}

void AudioSystem::Preload(const AudioClip& clip) { BufferFor(clip); }

unsigned int AudioSystem::BufferFor(const AudioClip& clip) {
  if (silent()) return 0;
  for (const auto& [id, buffer] : _buffers) {
    if (id == clip.id()) return buffer;
  }
  Bind();
  // Every clip goes up as stereo and plays on direct channels: no panning law
  // scales a mono clip, so the output is the clip times its gains, exactly.
  const size_t frames = clip.frameCount();
  const auto in = clip.samples();
  std::vector<float> stereo(frames * 2);
  for (size_t f = 0; f < frames; ++f) {
    stereo[2 * f] = clip.channels() == 1 ? in[f] : in[2 * f];
    stereo[2 * f + 1] = clip.channels() == 1 ? in[f] : in[2 * f + 1];
  }
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  // Float samples go up as they are where the library takes them (the
  // browser's OpenAL knows the extension only by its lower-case name).
  if (alIsExtensionPresent("AL_EXT_FLOAT32") || alIsExtensionPresent("AL_EXT_float32")) {
    alBufferData(buffer, AL_FORMAT_STEREO_FLOAT32, stereo.data(),
                 static_cast<ALsizei>(stereo.size() * sizeof(float)), clip.sampleRate());
  } else {
    std::vector<int16_t> pcm(stereo.size());
    for (size_t i = 0; i < stereo.size(); ++i) {
      pcm[i] = static_cast<int16_t>(std::lround(std::clamp(stereo[i], -1.0f, 1.0f) * 32767.0f));
    }
    alBufferData(buffer, AL_FORMAT_STEREO16, pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), clip.sampleRate());
  }
  if (alGetError() != AL_NO_ERROR) {
    spdlog::error("audio: cannot upload clip '{}' ({} frames)", clip.name(), frames);
  }
  _buffers.emplace_back(clip.id(), buffer);
  return buffer;
}

// --- The master bus -------------------------------------------------------------

void AudioSystem::SetMuted(bool muted) {
  if (_muted == muted) return;
  _muted = muted;
  // Every voice's gain goes to 0 (or back) through the bus: sources keep
  // playing, and the game's own volumes stay as they are.
  UpdateBus(0.0);
}

void AudioSystem::UpdateBus(double seconds) {
  if (silent()) return;
  Bind();
  _busVoices.clear();
  for (const auto& source : _sources) source->DescribeVoices(_busVoices, _sampleRate);
  const float allowed = _bus->AllowedGain(_busVoices, _glideFrames);
  if (allowed < _busGain) {
    _busGain = allowed;
  } else if (seconds > 0.0) {
    const double rise = 1.0 - std::exp(-seconds / kBusReleaseSeconds);
    _busGain = std::min(allowed, _busGain + static_cast<float>((allowed - _busGain) * rise));
  }
  for (const auto& source : _sources) source->ApplyGains();
}

// --- Loopback rendering -------------------------------------------------------

void AudioSystem::Render(float* interleaved, size_t frames) {
  if (_output != Output::kLoopback) {
    std::fill(interleaved, interleaved + frames * 2, 0.0f);
    return;
  }
#ifdef ALC_SOFT_loopback
  Bind();
  auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(_renderSamples);
  while (frames > 0) {
    const size_t n = std::min(frames, kRenderBlockFrames);
    // The gains for this block, worked out from where every voice stands.
    _glideFrames = n;
    UpdateBus(static_cast<double>(n) / _sampleRate);
    render(Dev(_device), interleaved, static_cast<ALCsizei>(n));
    for (const auto& source : _sources) source->MarkMixed(true);
    interleaved += n * 2;
    frames -= n;
  }
#endif
}

size_t AudioSystem::RenderFrame(double seconds) {
  if (_output == Output::kDevice && seconds > 0.0) {
    // The device mixes on its own thread; the bus follows once a frame.
    UpdateBus(seconds);
    Bind();
    for (const auto& source : _sources) source->MarkMixed(false);
    return 0;
  }
  if (_output != Output::kLoopback || !(seconds > 0.0)) return 0;
  _pendingFrames += seconds * _sampleRate;
  // A hair of tolerance, so 60 frames of 1/60 s make exactly one second.
  const double whole = std::floor(_pendingFrames + 1e-6);
  _pendingFrames = std::max(0.0, _pendingFrames - whole);
  size_t left = static_cast<size_t>(whole);
  const size_t total = left;
  while (left > 0) {
    const size_t n = std::min(left, kRenderBlockFrames);
    Render(_scratch.data(), n);
    if (_wav.isOpen()) _wav.Write(_scratch.data(), n);
    left -= n;
  }
  return total;
}

bool AudioSystem::FinishWav(std::string* error) { return _wav.Close(error); }

}  // namespace engine
