#pragma once
// `gyrel --show-progress [FILE]`: a save file's fields as one JSON object, so a
// player or a test can see what is saved without the game.

#include <iosfwd>
#include <string>

namespace gyrel {

/// Prints the save file's fields to `out` as one JSON line and returns 0; or prints one line naming the
/// file and the fault to `err` and returns 2.
int ShowProgress(const std::string& file, std::ostream& out, std::ostream& err);

}  // namespace gyrel
