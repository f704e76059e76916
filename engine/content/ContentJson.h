#pragma once
// Reads the bytes of one content file as JSON, stricter than JSON itself
// asks: a key twice in one object, a number no double can hold, nesting
// deeper than any authored file needs, or an overlong string is refused,
// like a syntax error, with the file and the place of the fault.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"

namespace engine {

/// Deepest nesting of arrays and objects in a content file (the scene's
/// object tree is the deepest, at about fifteen).
inline constexpr std::size_t kMaxContentDepth = 64;
/// Longest string or key in a content file, in bytes (names and UI texts are short).
inline constexpr std::size_t kMaxContentStringBytes = 4096;

/// The JSON document in `bytes`; throws ContentError naming `file`, the
/// place (a path of keys and indexes) and the fault, with line and column.
nlohmann::json ParseContentJson(std::span<const std::uint8_t> bytes, const std::string& file);

// Typed values out of a parsed document. Each throws ContentError naming
// `file`, the place `at` and what was wrong.

/// A whole number that fits a 32-bit signed integer and lies in lo…hi
/// (4294967299 is refused, not wrapped to 3).
int ContentInt(const nlohmann::json& j, const std::string& file, const std::string& at, int lo = INT32_MIN,
               int hi = INT32_MAX);
/// A number that a float holds as a finite value (1e308 is refused, not
/// made infinite).
float ContentFloat(const nlohmann::json& j, const std::string& file, const std::string& at);
/// A colour: "#rrggbb" or "#rrggbbaa", and with `allowArray` also [r, g, b]
/// or [r, g, b, a].
Color ContentColor(const nlohmann::json& j, const std::string& file, const std::string& at, bool allowArray);
/// What kind of JSON value `j` is, for messages ("a string", "an array").
const char* ContentKind(const nlohmann::json& j);
/// `place` + "/" + a key from the file, escaped and cut for messages.
std::string ContentPlace(const std::string& place, std::string_view key);
/// `place` + "/" + an index.
std::string ContentPlace(const std::string& place, std::size_t index);

}  // namespace engine
