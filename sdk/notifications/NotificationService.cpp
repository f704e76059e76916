// The desktop's notification service through libnotify, opened when the
// reminders first connect (see SharedLibrary.h).
#include "sdk/notifications/NotificationService.h"

#include <libnotify/notify.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "sdk/platform/SharedLibrary.h"

namespace sdk {

namespace {

// The calls this file makes, typed as libnotify's and GLib's headers declare
// them; GLib's come through libnotify, which depends on it.
struct Notify {
  SharedLibrary library{"libnotify.so.4"};
  decltype(notify_init)* init = nullptr;
  decltype(notify_uninit)* uninit = nullptr;
  decltype(notify_get_server_info)* get_server_info = nullptr;
  decltype(notify_notification_new)* notification_new = nullptr;
  decltype(notify_notification_show)* notification_show = nullptr;
  decltype(g_free)* free = nullptr;
  decltype(g_error_free)* error_free = nullptr;
  decltype(g_object_unref)* object_unref = nullptr;
  bool ready = false;

  Notify() {
    ready = library.ok() && library.Find("notify_init", init) && library.Find("notify_uninit", uninit) &&
            library.Find("notify_get_server_info", get_server_info) &&
            library.Find("notify_notification_new", notification_new) &&
            library.Find("notify_notification_show", notification_show) && library.Find("g_free", free) &&
            library.Find("g_error_free", error_free) && library.Find("g_object_unref", object_unref);
  }
};

// Opened once, on first use, and kept for the run.
Notify* Library() {
  static Notify* notify = new Notify;
  return notify->ready ? notify : nullptr;
}

// Whether the session bus, where a notification service answers, can be
// reached at all, asked the way GLib looks for it: an address in the
// environment, the bus socket in the user's runtime folder, or dbus-launch
// on PATH to start one. Where none is there no service can answer, and the
// library with the GLib it brings (some 3 MB resident) is not loaded for the
// answer.
bool SessionBusReachable() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime && access((std::string(runtime) + "/bus").c_str(), F_OK) == 0) return true;
  // Without PATH a program is looked for where the C library looks.
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : "/bin:/usr/bin";
  while (!folders.empty()) {
    const size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    const std::string program = std::string(folder.empty() ? "." : folder) + "/dbus-launch";
    if (access(program.c_str(), X_OK) == 0) return true;
    folders = colon == std::string_view::npos ? std::string_view{} : folders.substr(colon + 1);
  }
  return false;
}

}  // namespace

bool ConnectNotificationService(const char* appName) {
  if (!SessionBusReachable()) return false;
  Notify* n = Library();
  return n && n->init(appName);
}

void DisconnectNotificationService() {
  if (Notify* n = Library()) n->uninit();
}

bool NotificationServiceAnswers(std::string& description) {
  Notify* lib = Library();
  if (!lib) return false;
  char *name = nullptr, *vendor = nullptr, *version = nullptr, *spec = nullptr;
  const bool reached = lib->get_server_info(&name, &vendor, &version, &spec);
  if (reached) description = std::string(name ? name : "?") + " " + (version ? version : "");
  lib->free(name);
  lib->free(vendor);
  lib->free(version);
  lib->free(spec);
  return reached;
}

bool ShowNotification(const std::string& title, const std::string& text, std::string& error) {
  Notify* lib = Library();
  if (!lib) {
    error = "the desktop notification library is not installed";
    return false;
  }
  NotifyNotification* n = lib->notification_new(title.c_str(), text.c_str(), nullptr);
  GError* failure = nullptr;
  const bool shown = lib->notification_show(n, &failure);
  if (!shown) error = failure ? failure->message : "no reason given";
  if (failure) lib->error_free(failure);
  lib->object_unref(n);
  return shown;
}

}  // namespace sdk
