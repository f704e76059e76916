/*
 * Keeps the process-wide application state in one object built on first use, and opens web
 * addresses through the installed hook.
 */
#include "engine/app/Application.h"

#include <spdlog/spdlog.h>

namespace engine {

Application::Data& Application::State() {
  static Data data;
  return data;
}

bool Application::OpenURL(const std::string& url) {
  if (!State().hooks.openUrl) {
    spdlog::warn("[app] cannot open {}: no browser on this platform", url);
    return false;
  }
  return State().hooks.openUrl(url);
}

}  // namespace engine
