// The reminder against a real session bus: a private dbus-daemon with a
// small notification service on it, both started by the tests.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <fstream>
#include <limits>
#include <thread>

#include "Support.h"
#include "gyrel/service/localpush/LocalPushService.h"
#include "gyrel/root/GameContext.h"
#include "gyrel/root/GameRoot.h"
#include "engine/wiring/Injector.h"
#include "sdk/notifications/LocalNotificationManager.h"

extern char** environ;

using namespace gyrel;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

pid_t Spawn(const std::vector<std::string>& argv, const std::string& out = "/dev/null") {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

std::vector<nlohmann::json> Lines(const std::string& path) {
  std::vector<nlohmann::json> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty()) out.push_back(nlohmann::json::parse(line));
  }
  return out;
}

/// One private session bus with the notification service, for the whole
/// test program (the bus connection of a process is made once).
class SessionBus {
 public:
  static SessionBus& Get() {
    static SessionBus bus;
    return bus;
  }
  bool ok() const { return !_failure.empty() ? false : true; }
  const std::string& failure() const { return _failure; }
  /// What the service was asked to show, one object per notification.
  std::vector<nlohmann::json> Shown() const {
    std::vector<nlohmann::json> out;
    for (auto& l : Lines(_log)) {
      if (!l.contains("ready")) out.push_back(l);
    }
    return out;
  }
  void ClearShown() { std::ofstream(_log, std::ios::trunc) << "{\"ready\": true}\n"; }

 private:
  SessionBus() {
    _log = _dir.path() + "/shown.jsonl";
    const std::string addressFile = _dir.path() + "/address";
    if (!fs::exists("/usr/bin/dbus-daemon") || !fs::exists("/usr/bin/python3")) {
      _failure = "dbus-daemon or python3 is missing (scripts/setup installs them)";
      return;
    }
    _daemon = Spawn({"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1",
                     "--address=unix:path=" + _dir.path() + "/bus"},
                    addressFile);
    std::string address;
    for (int i = 0; i < 500 && address.empty(); ++i) {
      std::this_thread::sleep_for(10ms);
      std::ifstream in(addressFile);
      std::getline(in, address);
    }
    if (address.empty()) {
      _failure = "the private dbus-daemon did not start";
      return;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    // No user service manager here: a reminder pending at quit stays in the schedule.
    setenv("XDG_RUNTIME_DIR", _dir.path().c_str(), 1);
    _server = Spawn({"/usr/bin/python3", std::string(GYREL_SOURCE_DIR) + "/tests/services/notification_server.py", _log});
    for (int i = 0; i < 500 && Lines(_log).empty(); ++i) std::this_thread::sleep_for(10ms);
    if (Lines(_log).empty()) _failure = "the notification service did not come up on the private bus";
  }
  ~SessionBus() {
    for (pid_t p : {_server, _daemon}) {
      if (p > 0) {
        kill(p, SIGTERM);
        waitpid(p, nullptr, 0);
      }
    }
  }
  test::TempDir _dir;
  std::string _log;
  std::string _failure;
  pid_t _daemon = -1, _server = -1;
};

#define REQUIRE_BUS()                                                    \
  do {                                                                   \
    if (!SessionBus::Get().ok()) GTEST_SKIP() << SessionBus::Get().failure(); \
    SessionBus::Get().ClearShown();                                      \
  } while (0)

nlohmann::json Schedule(const test::Game& game) {
  std::ifstream in(game.saves.path() + "/notifications.json");
  return nlohmann::json::parse(in);
}

int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

TEST(Notifications, PauseSchedulesTheReminderADayAheadAndResumeCancelsIt) {
  REQUIRE_BUS();
  test::Game game;
  game.Start(2);
  const int64_t before = NowSeconds();
  game.session->SetInBackground(true);
  game.Frames(2);
  const nlohmann::json pending = Schedule(game)["pending"];
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0]["id"], 1);
  EXPECT_EQ(pending[0]["title"], "Hey!");
  EXPECT_EQ(pending[0]["text"], "Do you remember where you parked your ball last night?");
  EXPECT_GE(pending[0]["due"].get<int64_t>(), before + 86400);
  EXPECT_LE(pending[0]["due"].get<int64_t>(), NowSeconds() + 86400);
  game.session->SetInBackground(false);
  game.Frames(2);
  EXPECT_TRUE(Schedule(game)["pending"].empty());
  EXPECT_TRUE(SessionBus::Get().Shown().empty()) << "nothing was due";
}

TEST(Notifications, TwoPausesLeaveOneReminderTimedFromTheSecond) {
  REQUIRE_BUS();
  test::Game game;
  game.Start(2);
  game.session->scene().SendApplicationPause(true);
  const int64_t firstDue = Schedule(game)["pending"][0]["due"];
  std::this_thread::sleep_for(1100ms);
  game.session->scene().SendApplicationPause(true);
  const nlohmann::json pending = Schedule(game)["pending"];
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_GT(pending[0]["due"].get<int64_t>(), firstDue);
}

TEST(Notifications, StartUpClearsAReminderLeftByAnEarlierRun) {
  REQUIRE_BUS();
  test::Game game;
  // A run ended in the background: its reminder, one overdue and one not.
  std::ofstream(game.saves.path() + "/notifications.json")
      << nlohmann::json{{"pending",
                         {{{"id", 1}, {"title", "Hey!"}, {"text", "old"}, {"due", NowSeconds() + 3600}},
                          {{"id", 1}, {"title", "Hey!"}, {"text", "older"}, {"due", NowSeconds() - 60}}}}}
             .dump();
  game.Start(3);
  EXPECT_TRUE(Schedule(game)["pending"].empty());
  EXPECT_TRUE(SessionBus::Get().Shown().empty()) << "start-up cancels, it does not show";
}

// The schedule file sits in the save folder, where anything may change it: a
// reminder with a field of the wrong kind or out of range is dropped (a text
// id threw out of start-up, a due time past the clock's range overflowed it),
// and start-up stops only the timers the game itself made, never another
// program's named in the file. Stand-in systemctl records what it is given.
TEST(Notifications, AChangedScheduleFileIsReadSafelyAndStopsOnlyTheGamesOwnTimers) {
  REQUIRE_BUS();
  test::TempDir tools;
  const std::string calls = tools.path() + "/calls.txt";
  const std::string tool = tools.path() + "/systemctl";
  std::ofstream(tool) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> " << calls << "\n";
  fs::permissions(tool, fs::perms::owner_all);
  const std::string oldPath = getenv("PATH");
  setenv("PATH", (tools.path() + ":" + oldPath).c_str(), 1);
  struct Case {
    const char* what;
    nlohmann::json reminder;
    const char* stopped;  // the timer start-up stops, or "" for none
  };
  const nlohmann::json ours = {{"id", 1}, {"title", "Hey!"}, {"text", "old"}, {"due", NowSeconds() + 3600}};
  auto with = [&](const char* key, nlohmann::json value) {
    nlohmann::json r = ours;
    r["timerUnit"] = "gyrel-reminder-1-7";  // stopped only where the entry is read
    r[key] = std::move(value);
    return r;
  };
  const Case cases[] = {
      {"the game's own timer", with("id", 1), "gyrel-reminder-1-7.timer"},
      {"an id as text", with("id", "1"), ""},
      {"an id past an int", with("id", 4294967297), ""},
      {"a title as a number", with("title", 5), ""},
      {"a due time as a float past 64 bits", with("due", 1e30), ""},
      {"a due time past the clock", with("due", std::numeric_limits<int64_t>::max()), ""},
      {"a negative due time", with("due", -1), ""},
      {"another program's timer", with("timerUnit", "backup"), ""},
      {"a timer that is a path", with("timerUnit", "gyrel-reminder-1-7/../../backup"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(calls);
    test::Game game;
    std::ofstream(game.saves.path() + "/notifications.json") << nlohmann::json{{"pending", {c.reminder}}}.dump();
    game.Start(2);
    EXPECT_TRUE(Schedule(game)["pending"].empty());
    std::ifstream in(calls);
    const std::string called(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(called, *c.stopped ? std::string("--user\nstop\n") + c.stopped + "\n" : "");
  }
  setenv("PATH", oldPath.c_str(), 1);
}

TEST(Notifications, ADueReminderIsShownOnTheDesktopOnce) {
  REQUIRE_BUS();
  test::Game game;
  game.Start(2);
  auto& push = GameRoot::Instance()->context()->injector().Get<ILocalPushService>();
  push.ScheduleLocalNotification(std::chrono::system_clock::now() - 1s, "Hey!", "due now", 1);
  game.Frames(3);
  const auto shown = SessionBus::Get().Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]["summary"], "Hey!");
  EXPECT_EQ(shown[0]["body"], "due now");
  EXPECT_EQ(shown[0]["app"], "Gyrel");
  EXPECT_TRUE(Schedule(game)["pending"].empty());
}

TEST(Notifications, AReminderPendingAtQuitStaysInTheScheduleWithoutUserTimers) {
  REQUIRE_BUS();
  test::Game game;
  game.Start(2);
  game.session->SetInBackground(true);
  game.session->scene().SendApplicationQuit();
  const nlohmann::json pending = Schedule(game)["pending"];
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_FALSE(pending[0].contains("timerUnit"));
}

// With a user service manager, the reminder pending at quit goes to a user
// timer, its texts as arguments of their own; the next start-up stops that
// timer. Stand-in systemd-run and systemctl record what they were given.
TEST(Notifications, AReminderPendingAtQuitGoesToAUserTimerThatTheNextStartStops) {
  REQUIRE_BUS();
  test::TempDir tools;
  const std::string calls = tools.path() + "/calls.txt";
  for (const char* tool : {"systemd-run", "systemctl"}) {
    const std::string path = tools.path() + "/" + tool;
    std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> " << calls
                        << "\necho --- >> " << calls << "\n";
    fs::permissions(path, fs::perms::owner_all);
  }
  const std::string runtime = getenv("XDG_RUNTIME_DIR");
  fs::create_directories(runtime + "/systemd");
  std::ofstream(runtime + "/systemd/private");
  const std::string oldPath = getenv("PATH");
  setenv("PATH", (tools.path() + ":" + oldPath).c_str(), 1);
  auto read = [&] {
    std::ifstream in(calls);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  std::string unit;
  {
    test::Game game;
    game.Start(2);
    game.session->SetInBackground(true);
    game.session->scene().SendApplicationQuit();
    const nlohmann::json pending = Schedule(game)["pending"];
    ASSERT_EQ(pending.size(), 1u);
    unit = pending[0].value("timerUnit", "");
    // Copied to the next run's save folder below.
    fs::copy_file(game.saves.path() + "/notifications.json", tools.path() + "/kept.json");
  }
  const std::string handed = read();
  EXPECT_FALSE(unit.empty());
  EXPECT_NE(handed.find("--user\n"), std::string::npos) << handed;
  EXPECT_NE(handed.find("--unit=" + unit + "\n"), std::string::npos) << handed;
  EXPECT_NE(handed.find("--on-active=86400s\n"), std::string::npos) << handed;
  EXPECT_NE(handed.find("notify-send\n--app-name=Gyrel\n--\nHey!\nDo you remember where you parked your ball last night?\n"),
            std::string::npos)
      << handed;
  {
    test::Game game;
    fs::copy_file(tools.path() + "/kept.json", game.saves.path() + "/notifications.json");
    game.Start(2);
    EXPECT_TRUE(Schedule(game)["pending"].empty());
  }
  setenv("PATH", oldPath.c_str(), 1);
  fs::remove(runtime + "/systemd/private");
  EXPECT_NE(read().find("stop\n" + unit + ".timer\n"), std::string::npos) << read();
}

// Without a bus the manager reports failure at start-up and the game plays
// on: the real program, in a process of its own.
TEST(Notifications, WithNoBusInitReportsFailureAndTheGamePlaysOn) {
  test::TempDir dir;
  const std::string trace = dir.path() + "/t.jsonl";
  const std::string cmd = "env DBUS_SESSION_BUS_ADDRESS=unix:path=" + dir.path() + "/no-bus DISPLAY= " GYREL_EXE
                          " --headless --frames 240 --seed 1 --autoplay --save-dir " + dir.path() + " --trace " + trace;
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  bool initFailed = false, played = false;
  for (const auto& e : Lines(trace)) {
    if (e["event"] == "service_call" && e["service"] == "LocalPushService" && e["call"] == "Init") {
      initFailed = e["initialized"] == false;
    }
    if (e["event"] == "contact") played = true;
  }
  EXPECT_TRUE(initFailed);
  EXPECT_TRUE(played) << "the ball never touched the tower";
  EXPECT_FALSE(fs::exists(dir.path() + "/notifications.json"));
}

namespace {

// Whether this process has the desktop notification library mapped.
bool NotifyLibraryLoaded() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find("libnotify.so") != std::string::npos) return true;
  }
  return false;
}

}  // namespace

// The library is asked only where the session bus might be reached; where
// it cannot be, start-up reports the service unavailable without loading it
// (nor the GLib it brings). Each case runs in a child of its own, since a
// library once loaded stays.
TEST(Notifications, TheLibraryIsLoadedOnlyWhereASessionBusMightAnswer) {
  struct Case {
    const char* name;
    bool address, socket, launcher;
    bool loaded;
  };
  const Case cases[] = {
      {"no address, socket or dbus-launch", false, false, false, false},
      {"an address", true, false, false, true},
      {"a bus socket in the runtime folder", false, true, false, true},
      {"dbus-launch on PATH", false, false, true, true},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    const std::string runtime = dir.path() + "/runtime", tools = dir.path() + "/bin";
    fs::create_directories(runtime);
    fs::create_directories(tools);
    // Nothing answers at any of these: the start-up fails either way.
    if (c.socket) std::ofstream(runtime + "/bus") << "";
    if (c.launcher) {
      std::ofstream(tools + "/dbus-launch") << "#!/bin/sh\nexit 1\n";
      fs::permissions(tools + "/dbus-launch", fs::perms::owner_all);
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (c.address) {
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir.path() + "/no-bus").c_str(), 1);
      } else {
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
      }
      setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
      setenv("PATH", tools.c_str(), 1);
      unsetenv("DISPLAY");
      sdk::LocalNotificationManager manager(dir.path());
      const bool initialized = manager.Initialize({});
      _exit((initialized ? 1 : 0) | (NotifyLibraryLoaded() ? 2 : 0));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << c.name;
    EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << c.name << ": no service answers, so none is reported";
    EXPECT_EQ((WEXITSTATUS(status) & 2) != 0, c.loaded) << c.name;
  }
}
