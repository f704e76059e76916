#pragma once
// Runs a program with an argument list, never through a shell, and waits
// for it.

#include <string>
#include <vector>

namespace sdk {

/// Runs argv[0] (looked up on PATH) with `argv`; its exit code, or -1 when it
/// could not be started or did not exit normally. Its output goes nowhere.
int RunProgram(const std::vector<std::string>& argv);

}  // namespace sdk
