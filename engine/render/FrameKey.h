#pragma once
// A fingerprint of what a frame puts on screen, built from the prepared
// frame (the camera, every draw's mesh, material, colour and place, the
// effects' corners, the HUD's corners). Two frames with the same key look
// the same, so a still screen (a pause panel that has settled) need not be
// drawn again: the window keeps showing the frame it has.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace engine {

/// A running 64-bit hash of a frame's drawing inputs.
class FrameKey {
 public:
  /// Mixes in `bytes` bytes at `data`.
  void Add(const void* data, size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    uint64_t word = 0;
    for (; bytes >= 8; bytes -= 8, p += 8) {
      std::memcpy(&word, p, 8);
      Mix(word);
    }
    if (bytes) {
      word = 0;
      std::memcpy(&word, p, bytes);
      Mix(word ^ (uint64_t{bytes} << 56));
    }
  }
  /// Mixes in a value that has no padding (numbers, pointers, vectors and
  /// matrices of floats).
  template <class T>
  void AddValue(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>, "only plain values");
    Add(&value, sizeof value);
  }
  /// The key so far.
  uint64_t value() const { return _hash; }
  bool operator==(const FrameKey& other) const { return _hash == other._hash; }

 private:
  // One multiply-and-rotate round per word: fast over the tens of
  // kilobytes a frame's draws take, and any changed bit changes the key
  // (barring a collision, one in 2^64).
  void Mix(uint64_t word) {
    _hash ^= word * 0x9E3779B97F4A7C15ull;
    _hash = ((_hash << 31) | (_hash >> 33)) * 0xBF58476D1CE4E5B9ull;
  }
  uint64_t _hash = 0x243F6A8885A308D3ull;
};

}  // namespace engine
