#pragma once
// The files a run writes (the trace, the input recording, the sound file,
// the screenshots) must not be files the game reads or keeps: a trace named
// after the save file would empty the player's progress before the game
// read it, one named after the input script would wipe the script. Checked
// before anything is written, like the options' own values.

#include <string>
#include <vector>

namespace gyrel::app {

/// A file the command line names, with what it is in a message ("--trace", "the save file").
struct NamedFile {
  std::string what;
  std::string path;
};

/// What is wrong when an output stands on a file in `kept` or on another
/// output's file, as a one-line message ("--trace: \"...\" is the save file;
/// ..."); empty when every output has a file of its own. Devices and pipes
/// (/dev/null, a terminal) may take several outputs.
std::string CheckOutputsApart(const std::vector<NamedFile>& outputs, const std::vector<NamedFile>& kept);

}  // namespace gyrel::app
