#pragma once
// Writes interleaved float samples to a 16-bit PCM WAV file, so a run's mixed
// sound can be listened to and measured. The header's sizes are filled in on
// Close (or destruction); until then the file is incomplete.

#include <cstdint>
#include <cstdio>
#include <string>

namespace engine {

/// A 16-bit PCM RIFF/WAVE file being written.
class WavWriter {
 public:
  WavWriter() = default;
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;
  /// Finalises the file if still open.
  ~WavWriter();

  /// Creates (or truncates) `path`; false with `error` saying what and where.
  bool Open(const std::string& path, int sampleRate, int channels, std::string* error);
  /// Appends interleaved frames; samples outside [-1, 1] are clipped. No allocation.
  bool Write(const float* interleaved, size_t frames);
  /// Writes the final sizes into the header and closes; false if any write failed.
  bool Close(std::string* error = nullptr);

  bool isOpen() const { return _file != nullptr; }
  /// Frames written so far.
  uint64_t framesWritten() const { return _frames; }
  /// The path being written.
  const std::string& path() const { return _path; }

 private:
  bool WriteHeader(uint32_t dataBytes);

  std::FILE* _file = nullptr;
  std::string _path;
  int _sampleRate = 0;
  int _channels = 0;
  uint64_t _frames = 0;
  bool _failed = false;
};

}  // namespace engine
