#pragma once
// Writes a frame's pixels as a PNG file (stb_image_write).

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// PNG output of captured frames.
class ScreenshotWriter {
 public:
  /// Writes `rgba` (width × height pixels, 4 bytes each, bottom row first, as
  /// GL reads them) to `path` as a PNG, top row first; false with `error` set.
  static bool WritePng(const std::string& path, int width, int height,
                       const std::vector<uint8_t>& rgba, std::string* error);
};

}  // namespace engine
