// Finds the HUD's font on the desktop: fontconfig matches the pattern
// against the fonts installed on the machine.
#include "engine/render/FontAtlas.h"

#include <fontconfig/fontconfig.h>

namespace engine {

std::string FontAtlas::FindFont(const std::string& pattern, std::string* error) {
  if (!FcInit()) {
    if (error) *error = "fontconfig could not start";
    return {};
  }
  FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
  if (!wanted) {
    if (error) *error = "bad font pattern \"" + pattern + "\"";
    return {};
  }
  FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
  FcDefaultSubstitute(wanted);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, wanted, &result);
  std::string file;
  if (match) {
    FcChar8* path = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) {
      file = reinterpret_cast<const char*>(path);
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(wanted);
  if (file.empty() && error) *error = "no font matches \"" + pattern + "\"";
  return file;
}

}  // namespace engine
