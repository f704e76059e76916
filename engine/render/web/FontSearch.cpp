// Finds the HUD's font in the browser build: the page has no installed
// fonts, so the build packs DejaVu Sans Bold into its preloaded data at
// kWebFontPath, whatever the pattern asks for.
#include "engine/render/FontAtlas.h"

#include <sys/stat.h>

namespace engine {

namespace {
constexpr const char* kWebFontPath = "/fonts/DejaVuSans-Bold.ttf";
}

std::string FontAtlas::FindFont(const std::string& pattern, std::string* error) {
  struct stat st {};
  if (stat(kWebFontPath, &st) == 0 && S_ISREG(st.st_mode)) return kWebFontPath;
  if (error) *error = "no font for \"" + pattern + "\": " + kWebFontPath + " is not in the page's data";
  return {};
}

}  // namespace engine
