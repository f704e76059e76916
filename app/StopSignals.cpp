#include "app/StopSignals.h"

#include <csignal>

namespace gyrel::app {

namespace {

volatile std::sig_atomic_t gCleanStopAllowed = 0;
volatile std::sig_atomic_t gStopRequested = 0;

void OnStopSignal(int signal) {
  if (gCleanStopAllowed && !gStopRequested) {
    gStopRequested = 1;
    // SA_RESETHAND has put the default back: a second signal ends the process.
    return;
  }
  // The default action, as if no handler had been installed: the process ends by this signal.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

void InstallStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a blocking call the signal lands in returns, instead of waiting on.
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // A closed terminal or an ended session hangs the game up: it stops as Ctrl+C stops it, so a level
  // just finished is kept. Started under nohup the hang-up is ignored, and stays ignored.
  struct sigaction hangUp {};
  if (sigaction(SIGHUP, nullptr, &hangUp) == 0 && hangUp.sa_handler != SIG_IGN) sigaction(SIGHUP, &action, nullptr);
}

void AllowCleanStop() { gCleanStopAllowed = 1; }

bool StopRequested() { return gStopRequested != 0; }

}  // namespace gyrel::app
