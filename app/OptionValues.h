#pragma once
// Checks for the values of the command line's options. Each returns what is
// wrong with a value, phrased to follow the option's name in a one-line
// message ("\"nan\" is not a number of seconds from 0.0001 to 1"), or nothing
// when the value is good. Everything is checked before the run starts, so a
// refused value never half-starts a game or touches the save folder.

#include <string>
#include <string_view>

namespace gyrel::app {

/// The most frames a run may have: --frames, a screenshot's frame, an input script's frame.
inline constexpr long kMaxFrames = 2000000000;

/// An option's value as a message shows it: quoted, escaped and cut short.
std::string QuotedValue(std::string_view text);

/// A whole number from `min` to `max` written in decimal digits (a leading minus
/// allowed where `min` is negative); `noun` says what it counts ("a whole number of frames").
std::string CheckWholeNumber(std::string_view text, long long min, long long max, std::string_view noun);

/// A finite decimal number from `min` to `max`; `what` names its unit ("seconds").
std::string CheckDecimal(std::string_view text, double min, double max, std::string_view what);

/// A finite decimal number above 0 and at most 1; `noun` says what it is ("a skill").
std::string CheckShareOfOne(std::string_view text, std::string_view noun);

/// A file the game may create or replace: not empty, not a folder, in a folder
/// that exists, and not a kernel file (under /proc or /sys) where writes
/// mean something else entirely. Devices and pipes are taken as they are.
std::string CheckFileToWrite(const std::string& path);

/// A file name that is not empty, for something that exists.
std::string CheckFileToRead(const std::string& path);

/// A folder that exists.
std::string CheckExistingFolder(const std::string& path);

/// A folder name that is not empty (the folder is made when missing).
std::string CheckFolderName(const std::string& path);

}  // namespace gyrel::app
