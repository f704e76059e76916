/*
 * Converts between tier kinds and their names through one table, whose order must follow the
 * enum's values 0 to 6: entry 3 is Hard.
 */
#include "gyrel/model/level/GyrelEnum.h"

namespace gyrel {

namespace {
constexpr const char* kNames[] = {"Start", "Easy", "Normal", "Hard", "VeryHard", "Insane", "Joker"};
}

std::optional<GyrelEnum> GyrelEnumFromName(std::string_view name) {
  for (int i = 0; i < 7; ++i) {
    if (name == kNames[i]) return static_cast<GyrelEnum>(i);
  }
  return std::nullopt;
}

const char* GyrelEnumName(GyrelEnum kind) {
  const auto i = static_cast<int32_t>(kind);
  return i >= 0 && i < 7 ? kNames[i] : "Unknown";
}

}  // namespace gyrel
