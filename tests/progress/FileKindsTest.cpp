// The program against what may stand where its files go: missing and
// read-only folders, named pipes, folders, links, full disks. Each run must
// end by itself, with one line that names the file and the fault, and must
// leave the player's save folder as it was, or update the file a link leads
// to where that is the point.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "TestSupport.h"
#include "gyrel/view/game/ProgressFormat.h"
#include "gyrel/view/game/ProgressStore.h"

using progress_test::ReadBytes;
using progress_test::SampleProgress;
using progress_test::Snapshot;
using progress_test::TempFolder;
using progress_test::WriteBytes;

namespace {

namespace fs = std::filesystem;

struct RunResult {
  int code = -1;     // the exit code, or -1 when a signal ended it
  int signal = 0;    // that signal
  bool hung = false; // still running at the time limit (then killed)
  std::string out;   // what it printed, stdout and stderr together
};

struct RunOptions {
  double seconds = 30;                                  // the time limit
  rlim_t fileSizeLimit = RLIM_INFINITY;                 // a full disk: writes past this size fail
  std::function<bool()> ready;                          // the signals' clock starts once this holds
  std::vector<std::pair<double, int>> signals;          // (seconds after ready, signal) sent to it
};

// Runs the program without a shell and waits for it, up to the time limit. What it prints comes through
// a pipe, which no file size limit touches.
RunResult RunGyrel(const std::vector<std::string>& args, const RunOptions& options = {}) {
  int out[2];
  if (::pipe(out) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(out[1], STDERR_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    if (options.fileSizeLimit != RLIM_INFINITY) {
      const rlimit limit{options.fileSizeLimit, options.fileSizeLimit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the program
    }
    std::vector<std::string> argv{GYREL_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    ::execv(raw[0], raw.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::fcntl(out[0], F_SETFL, O_NONBLOCK);
  RunResult run;
  const auto drain = [&] {
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) run.out.append(buffer, static_cast<std::size_t>(n));
  };
  const auto start = std::chrono::steady_clock::now();
  auto signals = options.signals;
  std::optional<std::chrono::steady_clock::time_point> readyAt;
  int status = 0;
  for (;;) {
    drain();
    if (::waitpid(child, &status, WNOHANG) == child) break;
    const auto now = std::chrono::steady_clock::now();
    const double elapsed = std::chrono::duration<double>(now - start).count();
    if (!readyAt && (!options.ready || options.ready())) readyAt = now;
    const double sinceReady = readyAt ? std::chrono::duration<double>(now - *readyAt).count() : -1;
    while (!signals.empty() && readyAt && sinceReady >= signals.front().first) {
      ::kill(child, signals.front().second);
      signals.erase(signals.begin());
    }
    if (elapsed > options.seconds) {
      run.hung = true;
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  drain();
  ::close(out[0]);
  if (!run.hung && WIFEXITED(status)) run.code = WEXITSTATUS(status);
  if (!run.hung && WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  return run;
}

// The lines that are not the stand-in services' information lines: what went wrong, if anything.
std::vector<std::string> Complaints(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("[info] ", 0) != 0) lines.push_back(line);
  }
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

void Replace(std::string& text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// What the run printed beside the information lines: nothing, when `complaint` is empty; else one line,
// once, holding `complaint` ("<dir>" standing for the run's folder).
void ExpectComplaint(const std::string& out, std::string complaint, const std::string& dir, const char* what) {
  const std::vector<std::string> complaints = Complaints(out);
  Replace(complaint, "<dir>", dir);
  if (complaint.empty()) {
    EXPECT_TRUE(complaints.empty()) << what << ":\n" << Joined(complaints);
    return;
  }
  ASSERT_EQ(complaints.size(), 1u) << what << ": one line, once:\n" << Joined(complaints);
  EXPECT_NE(complaints[0].find(complaint), std::string::npos) << what << ":\n" << complaints[0];
}

// The save at `path`; a failure and level 0 when there is none to read.
gyrel::GyrelProgress SavedAt(const std::string& path) {
  const gyrel::ProgressReadResult read = gyrel::ReadProgress(ReadBytes(path));
  if (read.ok) return read.progress;
  ADD_FAILURE() << path << ": " << read.error;
  gyrel::GyrelProgress none;
  none.level = 0;
  return none;
}

// A level-7 save whose skin list is stale: any save of the game rewrites it with one entry a skin.
std::vector<std::uint8_t> StaleSave() {
  gyrel::GyrelProgress p = SampleProgress();
  p.level = 7;
  p.unlockedSkins = {true};
  return gyrel::WriteProgress(p);
}

constexpr const char* kSave = "saves/gyrelProgress.fern";

// What `name` is in the folder, as Snapshot tells it; empty when it is not there.
std::string EntryIn(const std::string& folder, const std::string& name) {
  const auto all = Snapshot(folder);
  const auto it = all.find(name);
  return it == all.end() ? std::string() : it->second;
}

}  // namespace

TEST(FileKinds, EachFileCaseEndsWithOneLineAndLeavesTheSavesAlone) {
  const std::string data = std::string(GYREL_SOURCE_DIR) + "/data";
  const bool root = ::geteuid() == 0;
  struct Case {
    const char* what;
    std::function<void(const TempFolder&)> make;  // what stands where, in the run's folder
    std::vector<std::string> args;                // "<dir>" stands for that folder
    int code;
    std::string complaint;  // part of the one line it must print ("<dir>" as above); empty: it prints none
    // After the run: the save folder as it was (true), or a check of what it should hold now.
    std::function<void(const TempFolder&)> check = {};
    rlim_t fileSizeLimit = RLIM_INFINITY;
    const char* skipAsRoot = nullptr;
  };
  const std::vector<std::string> run{"--headless", "--frames", "30", "--seed", "1", "--content-dir", data,
                                     "--save-dir", "<dir>/saves"};
  const auto with = [&run](std::vector<std::string> more) {
    std::vector<std::string> all = run;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  const auto savedWhole = [](const std::string& path) {
    return [path](const TempFolder& d) {
      const gyrel::GyrelProgress saved = SavedAt(d / path);
      EXPECT_EQ(saved.level, 7) << path;
      EXPECT_GT(saved.unlockedSkins.size(), 1u) << path << ": rewritten by this run";
    };
  };
  const std::vector<Case> cases{
      {"missing save folder", [](const TempFolder&) {}, run, 0, "",
       [](const TempFolder& d) { EXPECT_EQ(SavedAt(d / kSave).level, 1); }},
      {"read-only save folder",
       [](const TempFolder& d) {
         fs::create_directory(d / "saves");
         ::chmod((d / "saves").c_str(), 0500);
       },
       run, 0, "[error] [progress] save failed: cannot create a temporary file for \"<dir>/saves/gyrelProgress.fern\": "
               "Permission denied",
       nullptr, RLIM_INFINITY,
       "root writes into a read-only folder; the full-disk case and the store's injected faults take the same path"},
      {"full disk under the save",
       [](const TempFolder& d) {
         fs::create_directory(d / "saves");
         WriteBytes(d / kSave, StaleSave());
       },
       run, 0, "[error] [progress] save failed: cannot write \"<dir>/saves/gyrelProgress.fern.tmp-", nullptr, 64},
      {"named pipe as the save",
       [](const TempFolder& d) {
         fs::create_directory(d / "saves");
         ::mkfifo((d / kSave).c_str(), 0600);
       },
       run, 2, "gyrel: cannot use the save file: \"<dir>/saves/gyrelProgress.fern\" is a named pipe (FIFO), not a regular file"},
      {"folder as the save", [](const TempFolder& d) { fs::create_directories(d / kSave); }, run, 2,
       "gyrel: cannot use the save file: \"<dir>/saves/gyrelProgress.fern\" is a folder, not a regular file"},
      {"named pipe as a content file",
       [&data](const TempFolder& d) {
         fs::create_directory(d / "saves");
         fs::copy(data, d / "content", fs::copy_options::recursive);
         fs::remove(d / "content/levels.json");
         ::mkfifo((d / "content/levels.json").c_str(), 0600);
       },
       {"--headless", "--frames", "30", "--content-dir", "<dir>/content", "--save-dir", "<dir>/saves"}, 2,
       "gyrel: bad content: <dir>/content/levels.json: /: \"<dir>/content/levels.json\" is a named pipe (FIFO), not a "
       "regular file"},
      {"named pipe as the input script",
       [](const TempFolder& d) {
         fs::create_directory(d / "saves");
         ::mkfifo((d / "input").c_str(), 0600);
       },
       with({"--input", "<dir>/input"}), 2,
       "gyrel: bad input script: \"<dir>/input\" is a named pipe (FIFO), not a regular file"},
      {"named pipe shown as a save",
       [](const TempFolder& d) {
         fs::create_directory(d / "saves");
         ::mkfifo((d / "shown").c_str(), 0600);
       },
       {"--show-progress", "<dir>/shown", "--save-dir", "<dir>/saves"}, 2,
       "gyrel: cannot show progress: \"<dir>/shown\" is a named pipe (FIFO), not a regular file"},
      {"save linked into a synced folder",
       [](const TempFolder& d) {
         fs::create_directory(d / "saves");
         fs::create_directory(d / "synced");
         WriteBytes(d / "synced/progress.fern", StaleSave());
         ::symlink("../synced/progress.fern", (d / kSave).c_str());
       },
       run, 0, "",
       [savedWhole](const TempFolder& d) {
         EXPECT_EQ(EntryIn(d / "saves", "gyrelProgress.fern"), "link to ../synced/progress.fern");
         EXPECT_EQ(Snapshot(d / "saves").size(), 1u);
         EXPECT_EQ(Snapshot(d / "synced").size(), 1u) << "no temporary left beside the synced file";
         savedWhole("synced/progress.fern")(d);
       }},
      {"link planted at the old temporary name",
       [](const TempFolder& d) {
         fs::create_directory(d / "saves");
         WriteBytes(d / "victim", {'k', 'e', 'e', 'p'});
         WriteBytes(d / kSave, StaleSave());
         ::symlink("../victim", (d / "saves/gyrelProgress.fern.tmp").c_str());
       },
       run, 0, "",
       [savedWhole](const TempFolder& d) {
         EXPECT_EQ(ReadBytes(d / "victim"), (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
         EXPECT_EQ(EntryIn(d / "saves", "gyrelProgress.fern.tmp"), "link to ../victim");
         savedWhole(kSave)(d);
       }},
      {"link to a save not made yet",
       [](const TempFolder& d) {
         fs::create_directory(d / "saves");
         fs::create_directory(d / "synced");
         ::symlink("../synced/new.fern", (d / kSave).c_str());
       },
       run, 0, "",
       [](const TempFolder& d) {
         EXPECT_EQ(EntryIn(d / "saves", "gyrelProgress.fern"), "link to ../synced/new.fern");
         EXPECT_EQ(SavedAt(d / "synced/new.fern").level, 1);
       }},
      {"link into a missing folder",
       [](const TempFolder& d) {
         fs::create_directory(d / "saves");
         ::symlink("../gone/new.fern", (d / kSave).c_str());
       },
       run, 0, "[error] [progress] save failed: cannot create a temporary file for \"<dir>/saves/../gone/new.fern\": "
               "No such file or directory"},
      {"trace on a full disk", [](const TempFolder& d) { fs::create_directory(d / "saves"); },
       with({"--trace", "/dev/full"}), 2,
       "[error] [trace] cannot write the trace file \"/dev/full\": No space left on device; the trace stops here",
       [](const TempFolder& d) { EXPECT_EQ(SavedAt(d / kSave).level, 1) << "the game itself saved as ever"; }},
      {"trace path is a folder", [](const TempFolder& d) { fs::create_directory(d / "saves"); },
       with({"--trace", "<dir>/saves"}), 2, "gyrel: --trace: \"<dir>/saves\" is a folder, not a file"},
  };
  for (const Case& c : cases) {
    if (root && c.skipAsRoot) {
      std::cout << "[ SKIPPED  ] case \"" << c.what << "\" as root: " << c.skipAsRoot << "\n";
      continue;
    }
    TempFolder dir;
    c.make(dir);
    const bool hadSaves = fs::exists(dir / "saves");
    const auto before = hadSaves ? Snapshot(dir / "saves") : std::map<std::string, std::string>{};
    std::vector<std::string> args = c.args;
    for (std::string& a : args) Replace(a, "<dir>", dir.Path());
    RunOptions options;
    options.fileSizeLimit = c.fileSizeLimit;
    const RunResult r = RunGyrel(args, options);
    if (fs::exists(dir / "saves")) ::chmod((dir / "saves").c_str(), 0700);

    EXPECT_FALSE(r.hung) << c.what << ": still running after 30 s";
    if (r.hung) continue;
    EXPECT_EQ(r.code, c.code) << c.what << ":\n" << r.out;
    ExpectComplaint(r.out, c.complaint, dir.Path(), c.what);
    if (c.check) {
      c.check(dir);
    } else if (hadSaves) {
      EXPECT_EQ(Snapshot(dir / "saves"), before) << c.what << ": the save folder is as it was";
    }
  }
}

TEST(FileKinds, StopSignalsEndEveryWait) {
  const std::string data = std::string(GYREL_SOURCE_DIR) + "/data";
  enum class TraceTo { PipeWithoutReader, PipeWithStalledReader, File };
  struct Case {
    const char* what;
    TraceTo traceTo;
    int signal;
    int code, endedBy;  // the exit code (-1: ended by the signal `endedBy`)
    const char* complaint;  // part of the one line it must print; empty: none
  };
  const std::vector<Case> cases{
      // Opening a trace pipe that no one reads waits before the game starts: the signal ends the program.
      {"waiting for a trace reader", TraceTo::PipeWithoutReader, SIGTERM, -1, SIGTERM, ""},
      // During play the signal ends the wait on a full pipe; the trace is cut, and says so.
      {"a trace reader that stopped reading", TraceTo::PipeWithStalledReader, SIGTERM, 2, 0,
       "[error] [trace] cannot write the trace file \"<dir>/trace\": its reader stopped taking lines"},
      {"Ctrl+C during play", TraceTo::File, SIGINT, 0, 0, ""},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    const std::string trace = dir / "trace";
    if (c.traceTo != TraceTo::File) {
      ASSERT_EQ(::mkfifo(trace.c_str(), 0600), 0);
    }
    const int reader = c.traceTo == TraceTo::PipeWithStalledReader ? ::open(trace.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    RunOptions options;
    options.seconds = 30;
    if (reader >= 0) {
      // The pipe is full: the game's next trace write waits.
      const int capacity = ::fcntl(reader, F_GETPIPE_SZ);
      options.ready = [reader, capacity] {
        int queued = 0;
        return ::ioctl(reader, FIONREAD, &queued) == 0 && queued >= capacity;
      };
    } else if (c.traceTo == TraceTo::File) {
      options.ready = [&trace] { return fs::exists(trace) && fs::file_size(trace) > 0; };
    }
    options.signals = {{0.5, c.signal}};
    const RunResult r = RunGyrel({"--headless", "--autoplay", "--seed", "1", "--content-dir", data, "--save-dir",
                            dir / "saves", "--trace", trace},
                           options);
    if (reader >= 0) ::close(reader);
    EXPECT_FALSE(r.hung) << c.what << ": still running at the time limit";
    if (r.hung) continue;
    EXPECT_EQ(r.code, c.code) << c.what << ":\n" << r.out;
    EXPECT_EQ(r.signal, c.endedBy) << c.what << ":\n" << r.out;
    ExpectComplaint(r.out, c.complaint, dir.Path(), c.what);
    if (c.traceTo == TraceTo::File) {
      const std::vector<std::uint8_t> bytes = ReadBytes(trace);
      const std::string text(bytes.begin(), bytes.end());
      EXPECT_NE(text.find("{\"event\":\"quit\""), std::string::npos) << c.what << ": the trace is closed whole";
      EXPECT_TRUE(text.ends_with("}\n")) << c.what;
    }
  }
}

// The services' own files beside the save (the analytics queue and event log,
// the crash report's trail, each with the temporary file it is written
// through): a named pipe or a folder in their place held the game at its
// start, waiting on the pipe's other end. The game plays on without them, and
// what stands there stays.
TEST(FileKinds, AServiceFileThatIsNoFileNeverHoldsTheGame) {
  const std::string data = std::string(GYREL_SOURCE_DIR) + "/data";
  const char* names[] = {"analytics-queue.jsonl", "analytics-queue.jsonl.tmp", "analytics.jsonl", "breadcrumbs.jsonl"};
  for (const char* name : names) {
    for (const bool pipe : {true, false}) {
      SCOPED_TRACE(std::string(name) + (pipe ? " as a named pipe" : " as a folder"));
      TempFolder dir;
      const std::string saves = dir / "saves";
      fs::create_directories(saves);
      const std::string path = saves + "/" + name;
      if (pipe) {
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
      } else {
        fs::create_directory(path);
      }
      // Events are queued for a server only where one is set: here one on a closed port.
      const std::string settings = dir / "settings.json";
      std::ofstream(settings) << R"({"analytics": {"url": "http://127.0.0.1:9/events"}})";
      RunOptions options;
      options.seconds = 60;
      const RunResult r = RunGyrel({"--headless", "--autoplay", "--seed", "1", "--frames", "120", "--content-dir", data,
                                    "--save-dir", saves, "--settings", settings},
                                   options);
      EXPECT_FALSE(r.hung) << "still running at the time limit:\n" << r.out;
      EXPECT_EQ(r.code, 0) << r.out;
      EXPECT_EQ(fs::symlink_status(path).type(), pipe ? fs::file_type::fifo : fs::file_type::directory);
    }
  }
}
