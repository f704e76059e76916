/*
 * Turns float samples into a 16-bit PCM WAV file whose header is written twice. Open puts down a
 * 44-byte header with a data size of zero, Write appends converted samples and counts the frames,
 * and Close seeks back to store the real sizes. A failed or refused write sets a flag that blocks
 * later writes and makes Close report failure.
 */
#include "engine/audio/WavWriter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

// RIFF sizes are 32-bit: stop adding frames before the data chunk overflows.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;

// Stores the low byte first by shifting, as RIFF needs, whatever the machine's own byte order.
void PutLe16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v & 0xFF);
  p[1] = static_cast<unsigned char>(v >> 8);
}

void PutLe32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}

// Scales by 32767 on both sides, so -1 gives -32767 and 0.5 gives 16384 (16383.5 rounded away from
// zero). NaN is caught first because clamp would hand it on to lround.
int16_t ToPcm16(float s) {
  if (!(s == s)) return 0;  // NaN
  float c = std::clamp(s, -1.0f, 1.0f);
  return static_cast<int16_t>(std::lround(c * 32767.0f));
}

}  // namespace

WavWriter::~WavWriter() { Close(); }

bool WavWriter::Open(const std::string& path, int sampleRate, int channels, std::string* error) {
  Close();
  _file = std::fopen(path.c_str(), "wb");
  if (!_file) {
    if (error) *error = "cannot create WAV file '" + path + "': " + std::strerror(errno);
    return false;
  }
  _path = path;
  _sampleRate = sampleRate;
  _channels = channels;
  _frames = 0;
  _failed = false;
  if (!WriteHeader(0)) {
    if (error) *error = "cannot write WAV header to '" + path + "': " + std::strerror(errno);
    std::fclose(_file);
    _file = nullptr;
    return false;
  }
  return true;
}

bool WavWriter::WriteHeader(uint32_t dataBytes) {
  unsigned char h[44];
  std::memcpy(h, "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 36 more header bytes plus the data.
  // kMaxDataBytes keeps this sum within 32 bits.
  PutLe32(h + 4, 36 + dataBytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  PutLe32(h + 16, 16);  // fmt chunk size
  PutLe16(h + 20, 1);   // PCM
  PutLe16(h + 22, static_cast<uint16_t>(_channels));
  PutLe32(h + 24, static_cast<uint32_t>(_sampleRate));
  PutLe32(h + 28, static_cast<uint32_t>(_sampleRate * _channels * 2));  // bytes per second
  PutLe16(h + 32, static_cast<uint16_t>(_channels * 2));                // block align
  PutLe16(h + 34, 16);                                                  // bits per sample
  std::memcpy(h + 36, "data", 4);
  PutLe32(h + 40, dataBytes);
  return std::fwrite(h, 1, sizeof h, _file) == sizeof h;
}

bool WavWriter::Write(const float* interleaved, size_t frames) {
  if (!_file || _failed) return false;
  const uint64_t bytesPerFrame = static_cast<uint64_t>(_channels) * 2;
  // Checked before converting, so a refused block leaves no part of itself in the file.
  if ((_frames + frames) * bytesPerFrame > kMaxDataBytes) {
    _failed = true;
    return false;
  }
  // Convert through a small stack buffer: no allocation while a run records.
  unsigned char chunk[4096];
  const size_t total = frames * static_cast<size_t>(_channels);
  size_t done = 0;
  while (done < total) {
    size_t n = std::min(total - done, sizeof chunk / 2);
    for (size_t i = 0; i < n; ++i) {
      PutLe16(chunk + 2 * i, static_cast<uint16_t>(ToPcm16(interleaved[done + i])));
    }
    if (std::fwrite(chunk, 2, n, _file) != n) {
      _failed = true;
      return false;
    }
    done += n;
  }
  _frames += frames;
  return true;
}

bool WavWriter::Close(std::string* error) {
  if (!_file) return !_failed;
  const uint32_t dataBytes = static_cast<uint32_t>(_frames * static_cast<uint64_t>(_channels) * 2);
  bool ok = !_failed;
  ok = ok && std::fseek(_file, 0, SEEK_SET) == 0 && WriteHeader(dataBytes);
  // The calls stand left of "&& ok" so that they run even after a failure and the handle is always
  // released.
  ok = (std::fflush(_file) == 0) && ok;
  ok = (std::fclose(_file) == 0) && ok;
  _file = nullptr;
  if (!ok) {
    _failed = true;
    if (error) *error = "writing WAV file '" + _path + "' failed (disk full or file too long)";
  }
  return ok;
}

}  // namespace engine
