#include "sdk/notifications/PushClient.h"

#include <spdlog/spdlog.h>

namespace sdk {

PushClient& PushClient::StartInit(const std::string& id, const std::string& senderNumber) {
  appId = id;
  senderProjectNumber = senderNumber;
  initStarted = true;
  return *this;
}

void PushClient::EndInit() {
  initialized = initStarted;
  if (logLevel >= LogLevel::Info) {
    // The id is an account setting, not a secret, but it is the operator's:
    // only whether one is set goes to the log.
    spdlog::info("[push] started ({}); the desktop has no push channel, nothing will arrive",
                 appId.empty() ? "no application id set" : "application id set");
  }
}

}  // namespace sdk
