/*
 * Checks that the buffer covers the frame, then hands stb_image_write the rows in reverse order.
 */
#include "engine/render/ScreenshotWriter.h"

#include <cerrno>
#include <cstring>

#include <stb_image_write.h>

namespace engine {

bool ScreenshotWriter::WritePng(const std::string& path, int width, int height,
                                const std::vector<uint8_t>& rgba, std::string* error) {
  const size_t stride = static_cast<size_t>(width) * 4;
  // A longer buffer passes and its surplus is ignored; the sign tests come first because a
  // negative width wraps in stride.
  if (width <= 0 || height <= 0 || rgba.size() < stride * static_cast<size_t>(height)) {
    if (error) *error = "no frame of that size to write";
    return false;
  }
  // A negative stride from the last row writes the bottom-up rows top first.
  const uint8_t* last = rgba.data() + stride * static_cast<size_t>(height - 1);
  // Cleared so that an older failure is not reported as this one.
  errno = 0;
  if (!stbi_write_png(path.c_str(), width, height, 4, last, -static_cast<int>(stride))) {
    if (error) *error = errno ? std::strerror(errno) : "the PNG could not be written";
    return false;
  }
  return true;
}

}  // namespace engine
