#pragma once
// The save file's bytes: one GyrelProgress graph in the runtime binary
// serialisation layout (MS-NRBF), as the runtime's own binary serialiser
// writes it, so that a file we write reads there and the other way round.
//
// Stream order: header, library, the GyrelProgress class record with its nine
// member values, the boolean list (a system class with _items, _size and
// _version), its storage array, message end.
//
// The reader takes untrusted bytes: it checks every length against what is
// left, allocates no more than the input's size, and takes any library name,
// any namespace before GyrelProgress, members in any order, a list storage
// longer than its size and any consistent object ids. Anything else is refused
// with the byte offset and the fault.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gyrel/view/game/GyrelProgress.h"

namespace gyrel {

/// The code library our files name for GyrelProgress (settled here, once).
inline constexpr std::string_view kProgressLibraryName = "Gyrel, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
/// The full class name our files give GyrelProgress.
inline constexpr std::string_view kProgressClassName = "Gyrel.View.Game.GyrelProgress";
/// The runtime's own name of the list-of-booleans type, as its serialiser writes it.
inline constexpr std::string_view kBoolListTypeName =
    "System.Collections.Generic.List`1[[System.Boolean, mscorlib, Version=4.0.0.0, Culture=neutral, "
    "PublicKeyToken=b77a5c561934e089]]";
/// No save is anywhere near this; a larger file is refused unread.
inline constexpr std::size_t kMaxProgressFileBytes = 1u << 20;

/// The runtime list's bookkeeping that the file carries beside the flags.
struct BoolListLayout {
  std::int32_t capacity = 0;  ///< length of the storage array, at least the entry count
  std::int32_t version = 0;   ///< the list's modification counter
};

/// The layout of a new list that had `count` flags added one by one: storage grown 0, 4, 8, 16 …, one change per add.
BoolListLayout LayoutOfListBuiltByAdding(std::size_t count);

/// The bytes of a save file holding `progress`, its list laid out as one built by adding.
std::vector<std::uint8_t> WriteProgress(const GyrelProgress& progress);
/// The bytes of a save file holding `progress` with an explicit list layout (capacity ≥ entry count).
std::vector<std::uint8_t> WriteProgress(const GyrelProgress& progress, BoolListLayout layout);

/// What reading a save file gave: the record, or why the bytes are not one.
struct ProgressReadResult {
  bool ok = false;            ///< true when `progress` holds the file's record
  std::string error;          ///< when not ok: "byte N: what is wrong"
  GyrelProgress progress;     ///< the record read
  std::string libraryName;    ///< the library the file names
  std::string className;      ///< the full class name the file gives the record
  BoolListLayout listLayout;  ///< the list's storage length and counter as stored
};

/// Reads one GyrelProgress graph from untrusted bytes.
ProgressReadResult ReadProgress(std::span<const std::uint8_t> bytes);

}  // namespace gyrel
