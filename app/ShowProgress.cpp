/*
 * Reads a save file, parses it with ReadProgress and prints the result as JSON. Nothing goes to
 * `out` until both steps have succeeded, so a caller finds there either a whole object or nothing.
 */
#include "app/ShowProgress.h"

#include <nlohmann/json.hpp>
#include <ostream>

#include "engine/io/PosixFileSystem.h"
#include "gyrel/view/game/ProgressFormat.h"

namespace gyrel {

int ShowProgress(const std::string& file, std::ostream& out, std::ostream& err) {
  engine::PosixFileSystem files;
  const engine::FileReadResult read = files.ReadFile(file, kMaxProgressFileBytes);
  if (!read.result.Ok()) {
    err << "gyrel: cannot show progress: " << read.result.message << "\n";
    return 2;
  }
  const ProgressReadResult parsed = ReadProgress(read.bytes);
  if (!parsed.ok) {
    err << "gyrel: cannot show progress: " << engine::QuotePath(file) << " is not a progress file: " << parsed.error
        << "\n";
    return 2;
  }
  const GyrelProgress& p = parsed.progress;
  // Members by their saved names, in file order.
  nlohmann::ordered_json json;
  json["level"] = p.level;
  json["musicOn"] = p.musicOn;
  json["soundOn"] = p.soundOn;
  json["score"] = p.score;
  json["vibrateOn"] = p.vibrateOn;
  json["currentSelectedSkinIndex"] = p.currentSelectedSkinIndex;
  json["currentThemeIndex"] = p.currentThemeIndex;
  // Set before the loop: with no skins in the save the key still appears, as [], instead of being
  // left out.
  json["unlockedSkins"] = nlohmann::ordered_json::array();
  for (bool unlocked : p.unlockedSkins) json["unlockedSkins"].push_back(unlocked);
  json["themeChanged"] = p.themeChanged;
  // dump() without an indent puts the whole object on one line.
  out << json.dump() << "\n";
  return 0;
}

}  // namespace gyrel
