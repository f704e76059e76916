#pragma once
// Command binders. The default binder knows nothing of signals; the
// signal-aware binder turns a dispatch into a command run.

#include <memory>
#include <typeindex>
#include <vector>

#include "engine/app/Trace.h"
#include "engine/wiring/Command.h"
#include "engine/wiring/Injector.h"
#include "engine/wiring/Signal.h"

namespace engine {

/// The framework's default command binder: binds nothing to signals.
class CommandBinder {
 public:
  virtual ~CommandBinder() = default;
  /// Whether this binder can bind commands to signals.
  virtual bool HandlesSignals() const { return false; }
};

/// One signal → command binding.
class CommandBinding {
 public:
  /// Run the command only for the first dispatch, then drop the binding.
  CommandBinding& Once() { _once = true; return *this; }
  bool once() const { return _once; }

 private:
  bool _once = false;
};

/// Binds signals to commands: a dispatch makes the command, injects it and
/// runs Execute.
class SignalCommandBinder : public CommandBinder {
 public:
  bool HandlesSignals() const override { return true; }

  /// Binds signal S (from the injector) to command C.
  template <class S, class C>
  CommandBinding& Bind(Injector& injector) {
    auto entry = std::make_unique<Entry>();
    Entry* e = entry.get();
    Signal& signal = injector.Get<S>();
    e->signal = &signal;
    e->run = [this, &injector, e] {
      auto command = std::make_unique<C>();
      injector.InjectInto(*command);
      Command& ref = *command;
      _executed.push_back(std::move(command));
      if (e->binding.once()) e->signal->RemoveListener(e);
      Trace::Get().Emit("command", [&] { return Trace::Fields{{"name", ref.Name()}}; });
      ref.Execute();
    };
    signal.AddListener(e, [e] { e->run(); });
    _entries.push_back(std::move(entry));
    return e->binding;
  }

  /// Commands run so far (kept alive for the context's life).
  size_t executedCount() const { return _executed.size(); }

 private:
  struct Entry {
    Signal* signal = nullptr;
    CommandBinding binding;
    std::function<void()> run;
  };
  std::vector<std::unique_ptr<Entry>> _entries;
  std::vector<std::unique_ptr<Command>> _executed;
};

}  // namespace engine
