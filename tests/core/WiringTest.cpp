// Injector, signals and signal-bound commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/wiring/CommandBinder.h"
#include "engine/wiring/Injector.h"
#include "engine/wiring/Signal.h"

using namespace engine;

namespace {

struct Service {
  int value = 0;
};
struct IGreeter {
  virtual ~IGreeter() = default;
  virtual std::string Greet() = 0;
};
// The pointer stays null until Inject runs, so a Greeter that was built but never injected shows
// up as a mismatch in the test.
struct Greeter : IGreeter {
  Service* service = nullptr;
  void Inject(Injector& i) { service = &i.Get<Service>(); }
  std::string Greet() override { return "hi"; }
};

// The log is borrowed and must outlive the listener. Several listeners share one log, so its
// entries record the order of calls across all of them.
struct Listener {
  std::vector<std::string>* log;
  std::string name;
  void On() { log->push_back(name); }
  void Other() { log->push_back(name + ".other"); }
};

// The test never holds the command object, so runs are counted in a global, which has to be reset
// before use.
int gRuns = 0;
struct CountCommand : Command {
  Service* service = nullptr;
  void Inject(Injector& i) { service = &i.Get<Service>(); }
  void Execute() override {
    ++gRuns;
    ++service->value;
  }
};
struct StartSignal : Signal {};

}  // namespace

TEST(Injector, OneInstancePerBoundTypeAndInterfacesInjected) {
  Injector in;
  in.BindSingleton<Service>();
  in.Bind<IGreeter, Greeter>();
  Service& a = in.Get<Service>();
  Service& b = in.Get<Service>();
  EXPECT_EQ(&a, &b);
  IGreeter& g = in.Get<IGreeter>();
  EXPECT_EQ(&g, &in.Get<IGreeter>());
  EXPECT_EQ(static_cast<Greeter&>(g).service, &a) << "a singleton is injected when it is made";
  EXPECT_EQ(g.Greet(), "hi");
}

TEST(Signal, DispatchInOrderAndRemoveByTargetAndMethod) {
  std::vector<std::string> log;
  Listener x{&log, "x"}, y{&log, "y"};
  Signal s;
  s.AddListener(&x, &Listener::On);
  s.AddListener(&y, &Listener::On);
  s.AddListener(&x, &Listener::Other);
  // y is registered, but with On, so a match on the target alone would wrongly drop it.
  s.RemoveListener(&y, &Listener::Other);  // no such pair: nothing removed
  s.Dispatch();
  EXPECT_EQ(log, (std::vector<std::string>{"x", "y", "x.other"}));
  log.clear();
  // x stays subscribed through Other, which is why "x.other" is still expected.
  s.RemoveListener(&x, &Listener::On);
  s.Dispatch();
  EXPECT_EQ(log, (std::vector<std::string>{"y", "x.other"}));
}

TEST(Signal, ListenersChangedDuringDispatchStaySound) {
  std::vector<std::string> log;
  Signal s;
  Listener late{&log, "late"}, removed{&log, "removed"};
  // The first listener adds one and removes a later one while being called.
  s.AddListener(&log, [&] {
    log.push_back("first");
    // The second dispatch runs this lambda again and adds late once more, yet "late" is expected
    // once: a listener added during a dispatch isn't called in that dispatch.
    s.AddListener(&late, &Listener::On);
    s.RemoveListener(&removed, &Listener::On);
  });
  s.AddListener(&removed, &Listener::On);
  s.Dispatch();
  EXPECT_EQ(log, std::vector<std::string>{"first"}) << "removed is not called; late waits";
  log.clear();
  s.Dispatch();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "late"}));
}

TEST(CommandBinder, OnceBindingRunsTheCommandOnlyForTheFirstDispatch) {
  gRuns = 0;
  Injector in;
  in.BindSingleton<Service>();
  in.BindSingleton<StartSignal>();
  SignalCommandBinder binder;
  binder.Bind<StartSignal, CountCommand>(in).Once();
  // Get returns the same StartSignal both times, so the second dispatch reaches the signal whose
  // binding has already been used up.
  in.Get<StartSignal>().Dispatch();
  in.Get<StartSignal>().Dispatch();
  EXPECT_EQ(gRuns, 1);
  EXPECT_EQ(in.Get<Service>().value, 1) << "the command was injected";
  EXPECT_EQ(in.Get<StartSignal>().listenerCount(), 0u);
}
