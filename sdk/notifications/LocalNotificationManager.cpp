#include "sdk/notifications/LocalNotificationManager.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "sdk/analytics/JsonLinesFile.h"
#include "sdk/notifications/NotificationService.h"
#include "sdk/notifications/Spawn.h"

namespace sdk {

namespace {

constexpr const char* kAppName = "Gyrel";

int64_t ToSeconds(LocalNotificationManager::Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

// The latest due time kept: far past any reminder, and inside what the
// clock's nanoseconds hold (to the year 2262).
constexpr int64_t kLatestDueSeconds = int64_t{9'000'000'000};

// Whether `name` is a timer unit this game made ("gyrel-reminder-ID-DUE"):
// only those are stopped, so the file cannot name another program's timer.
bool IsOurTimerUnit(const std::string& name) {
  static constexpr std::string_view kPrefix = "gyrel-reminder-";
  if (name.size() > 64 || name.rfind(kPrefix, 0) != 0) return false;
  return name.find_first_not_of("0123456789-", kPrefix.size()) == std::string::npos;
}

// One reminder of the schedule file, or nothing when any of its fields is
// of the wrong kind or out of range (the file is the game's own, but it sits
// in the save folder, where anything may have changed it).
std::optional<LocalNotificationManager::Scheduled> ReadScheduled(const nlohmann::json& p) {
  if (!p.is_object()) return std::nullopt;
  const auto whole = [&](const char* key, int64_t lo, int64_t hi, int64_t fallback) -> std::optional<int64_t> {
    const auto it = p.find(key);
    if (it == p.end()) return fallback;
    if (!it->is_number_integer()) return std::nullopt;
    if (it->is_number_unsigned() ? it->get<uint64_t>() > static_cast<uint64_t>(hi)
                                 : it->get<int64_t>() < lo || it->get<int64_t>() > hi) {
      return std::nullopt;
    }
    return it->get<int64_t>();
  };
  const auto text = [&](const char* key) -> std::optional<std::string> {
    const auto it = p.find(key);
    if (it == p.end()) return std::string();
    if (!it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  constexpr int64_t kIntLo = std::numeric_limits<int>::min(), kIntHi = std::numeric_limits<int>::max();
  const auto id = whole("id", kIntLo, kIntHi, 0);
  const auto due = whole("due", 0, kLatestDueSeconds, 0);
  const auto badge = whole("badge", kIntLo, kIntHi, -1);
  auto title = text("title"), body = text("text"), unit = text("timerUnit");
  if (!id || !due || !badge || !title || !body || !unit) return std::nullopt;
  if (!unit->empty() && !IsOurTimerUnit(*unit)) return std::nullopt;
  LocalNotificationManager::Scheduled s;
  s.id = static_cast<int>(*id);
  s.title = std::move(*title);
  s.text = std::move(*body);
  s.due = LocalNotificationManager::Clock::time_point(std::chrono::seconds(*due));
  s.badge = static_cast<int>(*badge);
  s.timerUnit = std::move(*unit);
  return s;
}

}  // namespace

bool UserTimersAvailable() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::path(runtime) / "systemd" / "private", ec);
}

LocalNotificationManager::LocalNotificationManager(std::string saveFolder)
    // Without a save folder the schedule lives in memory only.
    : _path(saveFolder.empty() ? "" : saveFolder + "/notifications.json") {}

LocalNotificationManager::~LocalNotificationManager() {
  // The desktop connection is dropped, so a later manager connects afresh.
  if (_libnotifyStarted) DisconnectNotificationService();
}

bool LocalNotificationManager::Initialize(const InitOptions& /*options*/) {
  // The desktop shows what it receives; the options only matter on a phone.
  if (!_libnotifyStarted) _libnotifyStarted = ConnectNotificationService(kAppName);
  std::string service;
  const bool reached = _libnotifyStarted && NotificationServiceAnswers(service);
  if (reached) spdlog::info("[notifications] desktop notification service: {}", service);
  if (!reached) {
    spdlog::info("[notifications] no desktop notification service answers; reminders are off this run");
    return false;
  }
  _initialized = true;
  Load();
  return true;
}

void LocalNotificationManager::SetBadgeNumber(int n) {
  // A desktop window has no badge to draw; the number is kept for the query.
  _badge = n;
}

void LocalNotificationManager::CancelAllNotifications() {
  for (const Scheduled& s : _scheduled) {
    if (!s.timerUnit.empty()) RunProgram({"systemctl", "--user", "stop", s.timerUnit + ".timer"});
  }
  _scheduled.clear();
  Save();
}

void LocalNotificationManager::CancelNotification(int id) {
  for (auto it = _scheduled.begin(); it != _scheduled.end();) {
    if (it->id != id) {
      ++it;
      continue;
    }
    if (!it->timerUnit.empty()) RunProgram({"systemctl", "--user", "stop", it->timerUnit + ".timer"});
    it = _scheduled.erase(it);
  }
  Save();
}

void LocalNotificationManager::ScheduleNotification(Clock::time_point due, const std::string& title,
                                                    const std::string& text, int id, int badge) {
  _scheduled.push_back({id, title, text, due, badge, {}});
  Save();
}

void LocalNotificationManager::ShowDue(Clock::time_point now) {
  bool changed = false;
  for (auto it = _scheduled.begin(); it != _scheduled.end();) {
    if (it->due > now || !it->timerUnit.empty()) {
      ++it;
      continue;
    }
    Show(*it);
    it = _scheduled.erase(it);
    changed = true;
  }
  if (changed) Save();
}

bool LocalNotificationManager::Show(const Scheduled& s) {
  std::string error;
  const bool shown = ShowNotification(s.title, s.text, error);
  if (!shown) spdlog::warn("[notifications] notification {} not shown: {}", s.id, error);
  return shown;
}

void LocalNotificationManager::HandOverPending(Clock::time_point now) {
  if (_scheduled.empty() || !UserTimersAvailable()) return;
  for (Scheduled& s : _scheduled) {
    if (!s.timerUnit.empty()) continue;
    const int64_t wait = std::max<int64_t>(1, ToSeconds(s.due) - ToSeconds(now));
    const std::string unit = "gyrel-reminder-" + std::to_string(s.id) + "-" + std::to_string(ToSeconds(s.due));
    // Each argument is its own word: the texts never meet a shell.
    const int rc = RunProgram({"systemd-run", "--user", "--quiet", "--collect", "--unit=" + unit,
                               "--on-active=" + std::to_string(wait) + "s", "--timer-property=AccuracySec=1s",
                               "notify-send", "--app-name=" + std::string(kAppName), "--", s.title, s.text});
    if (rc == 0) {
      s.timerUnit = unit;
    } else {
      spdlog::info("[notifications] no user timer took reminder {}; it stays in the schedule", s.id);
    }
  }
  Save();
}

void LocalNotificationManager::Load() {
  _scheduled.clear();
  if (_path.empty()) return;
  if (!PlainFileOrNone(_path)) {
    spdlog::warn("[notifications] {} is not a file; its schedule is dropped", _path);
    return;
  }
  std::ifstream in(_path);
  if (!in) return;
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc["pending"].is_array()) {
    spdlog::warn("[notifications] {} is unreadable; its schedule is dropped", _path);
    return;
  }
  size_t dropped = 0;
  for (const auto& p : doc["pending"]) {
    if (auto s = ReadScheduled(p)) {
      _scheduled.push_back(std::move(*s));
    } else {
      ++dropped;
    }
  }
  if (dropped > 0) spdlog::warn("[notifications] {} has {} unreadable reminder(s); they are dropped", _path, dropped);
}

void LocalNotificationManager::Save() const {
  if (!_initialized || _path.empty()) return;
  nlohmann::json pending = nlohmann::json::array();
  for (const Scheduled& s : _scheduled) {
    nlohmann::json p = {{"id", s.id}, {"title", s.title}, {"text", s.text}, {"due", ToSeconds(s.due)},
                        {"badge", s.badge}};
    if (!s.timerUnit.empty()) p["timerUnit"] = s.timerUnit;
    pending.push_back(std::move(p));
  }
  // Beside the old file, then renamed over it: a crash leaves one whole.
  const std::string temp = _path + ".tmp";
  // A pipe or a folder in either place is someone's: it stays, and the schedule lives in memory.
  if (!PlainFileOrNone(_path) || !PlainFileOrNone(temp)) return;
  {
    std::ofstream out(temp, std::ios::trunc);
    out << nlohmann::json{{"pending", pending}}.dump(1) << '\n';
    if (!out.flush()) {
      spdlog::warn("[notifications] cannot write {}", temp);
      return;
    }
  }
  if (std::rename(temp.c_str(), _path.c_str()) != 0) spdlog::warn("[notifications] cannot replace {}", _path);
}

}  // namespace sdk
