#pragma once
// A command: made, injected and executed when the signal bound to it is dispatched.

namespace engine {

/// The base of commands; the context keeps every executed command alive for
/// its own lifetime, so callbacks a command hands out stay valid.
class Command {
 public:
  virtual ~Command() = default;
  virtual void Execute() = 0;
  /// The command's name in the trace.
  virtual const char* Name() const { return "Command"; }
};

}  // namespace engine
