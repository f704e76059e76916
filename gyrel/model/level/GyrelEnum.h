#pragma once
// The kind (difficulty class) of a tier.

#include <cstdint>
#include <optional>
#include <string_view>

namespace gyrel {

/// The kind of a tier, as the level list names it.
enum class GyrelEnum : int32_t {
  Start = 0,
  Easy = 1,
  Normal = 2,
  Hard = 3,
  VeryHard = 4,
  Insane = 5,
  Joker = 6,
};

/// The kind of that name ("Start", "Easy", …), if it is one.
std::optional<GyrelEnum> GyrelEnumFromName(std::string_view name);
/// The name of a kind ("Start", …; "Unknown" outside the list).
const char* GyrelEnumName(GyrelEnum kind);

}  // namespace gyrel
