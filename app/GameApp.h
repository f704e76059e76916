#pragma once
// The gyrel program: reads the command line, loads the authored content,
// builds the scene and runs the frame loop in a window or headless.

namespace gyrel::app {

/// Runs the program; returns the process exit code (0 fine, 2 bad input or content).
int Main(int argc, char** argv);

}  // namespace gyrel::app
