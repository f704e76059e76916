#pragma once
// Runs a command line as a shell would (a program with its environment and
// options) and keeps what it printed.

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace gyrel::test {

/// How a command ended and what it printed.
struct Outcome {
  int code;         ///< the exit code, -1 when it did not exit normally
  std::string out;  ///< stdout and stderr together
};

/// Runs `command` through the shell, stderr joined to stdout.
inline Outcome Shell(const std::string& command) {
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return {-1, "cannot start: " + command};
  std::string out;
  std::array<char, 4096> buf{};
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  const int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

}  // namespace gyrel::test
