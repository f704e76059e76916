// The save file on disk: what a save leaves, what a load gives back, and that
// nothing saved is lost to a bad file, a failed write or a crash mid-save.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <limits>
#include <random>
#include <thread>

#include "TestSupport.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/io/PosixFileSystem.h"
#include "gyrel/view/ball/BallSkin.h"
#include "gyrel/view/game/ProgressFormat.h"
#include "gyrel/view/game/ProgressStore.h"

using gyrel::GyrelProgress;
using gyrel::ProgressStore;
using progress_test::FilesIn;
using progress_test::LogCapture;
using progress_test::ReadBytes;
using progress_test::SampleProgress;
using progress_test::TempFolder;
using progress_test::WriteBytes;

TEST(ProgressStore, SavesToTheFolderAndLoadsItBack) {
  TempFolder dir;
  engine::PosixFileSystem files;
  ProgressStore store(files, dir.Path());
  EXPECT_EQ(store.Path(), dir / "gyrelProgress.fern");
  // A missing file is not a bad one: the load gives nothing, and no file is reported as kept
  // aside.
  EXPECT_FALSE(store.Load().has_value()) << "no file yet: the first-run case";
  EXPECT_TRUE(store.KeptAsidePath().empty());

  ASSERT_TRUE(store.Save(SampleProgress()));
  EXPECT_EQ(ReadBytes(store.Path()), gyrel::WriteProgress(SampleProgress()));
  const std::optional<GyrelProgress> loaded = store.Load();
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(*loaded, SampleProgress());
  // The folder must hold the save alone, with no temporary file left from writing it.
  EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"gyrelProgress.fern"});
}

TEST(ProgressStore, FirstRunRecordRoundTrips) {
  // What the first start saves: level 1, score 0, skin 0, theme 0, theme already changed, the authored
  // settings, and the unlock list for score 0 at level 1.
  const std::vector<gyrel::BallSkin> skins{{gyrel::ConditionType::Level, 1, "plain"},
                                           {gyrel::ConditionType::Score, 1000, "gold"},
                                           {gyrel::ConditionType::Level, 5, "ember"}};
  // Level, score, skin, theme and themeChanged are left at the record's defaults; the checks below
  // pin those defaults as well as the round trip.
  GyrelProgress first;
  first.musicOn = true;
  first.soundOn = true;
  first.vibrateOn = false;
  first.unlockedSkins = gyrel::UpdateConditions(skins, 0, 1);

  TempFolder dir;
  engine::PosixFileSystem files;
  ProgressStore store(files, dir.Path());
  ASSERT_TRUE(store.Save(first));
  const std::optional<GyrelProgress> loaded = store.Load();
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->level, 1);
  EXPECT_EQ(loaded->score, 0);
  EXPECT_EQ(loaded->currentSelectedSkinIndex, 0);
  EXPECT_EQ(loaded->currentThemeIndex, 0);
  EXPECT_TRUE(loaded->themeChanged);
  EXPECT_TRUE(loaded->musicOn);
  EXPECT_TRUE(loaded->soundOn);
  EXPECT_FALSE(loaded->vibrateOn);
  EXPECT_EQ(loaded->unlockedSkins, (std::vector<bool>{true, false, false}));
}

TEST(ProgressStore, UnreadableFilesAreKeptAsideWithAWarning) {
  std::mt19937 random(99);
  std::vector<std::uint8_t> noise(600);
  for (auto& b : noise) b = static_cast<std::uint8_t>(random());
  std::vector<std::uint8_t> truncated = gyrel::WriteProgress(SampleProgress());
  // Half a file begins as a valid save, so the reader gets well into it before the data runs out.
  truncated.resize(truncated.size() / 2);
  std::vector<std::uint8_t> oversized = gyrel::WriteProgress(SampleProgress());
  // A valid save padded to one byte over the limit. It must be kept aside whole, padding included,
  // and not cut to what the reader would take.
  oversized.resize(gyrel::kMaxProgressFileBytes + 1, 0);

  const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases{
      {"truncated", truncated}, {"empty", {}}, {"random", noise}, {"oversized", oversized}};
  for (const auto& [what, bytes] : cases) {
    TempFolder dir;
    engine::PosixFileSystem files;
    ProgressStore store(files, dir.Path());
    WriteBytes(store.Path(), bytes);
    LogCapture log;

    EXPECT_FALSE(store.Load().has_value()) << what << ": the caller runs the first-run path";
    const std::string kept = store.KeptAsidePath();
    // Asserted, since the lines below read the file at this path.
    ASSERT_FALSE(kept.empty()) << what;
    EXPECT_EQ(ReadBytes(kept), bytes) << what << ": the bad file is kept as it was";
    // The bad file is moved and not copied, which frees the name for the save that follows.
    EXPECT_FALSE(files.Exists(store.Path())) << what;
    EXPECT_NE(log.Text().find("warning [progress]"), std::string::npos) << what << ": " << log.Text();
    EXPECT_NE(log.Text().find(kept), std::string::npos) << what << ": the warning says where it went";

    // The first-run save then starts afresh beside the kept file.
    ASSERT_TRUE(store.Save(GyrelProgress{})) << what;
    EXPECT_EQ(store.Load(), GyrelProgress{}) << what;
    // The new save must leave the kept file alone, as it may be the player's only copy of the old
    // progress.
    EXPECT_EQ(ReadBytes(kept), bytes) << what;
  }
}

TEST(ProgressStore, FailedWriteLogsAnErrorAndKeepsThePreviousFile) {
  TempFolder dir;
  engine::PosixFileSystem files;
  // A regular file where the store expects its folder. Nothing can be created beneath it whatever
  // the user's rights, so the save fails for root as well.
  WriteBytes(dir / "notAFolder", {1});
  {
    ProgressStore blocked(files, dir / "notAFolder");
    LogCapture log;
    EXPECT_FALSE(blocked.Save(SampleProgress()));
    EXPECT_NE(log.Text().find("error [progress] save failed"), std::string::npos) << log.Text();
  }

  // A write that runs out of room part-way: the size limit stands in for a full disk.
  ProgressStore store(files, dir.Path());
  // Differs from the later record in its skin list, so the final comparison shows which of the two
  // is on disk.
  GyrelProgress before = SampleProgress();
  before.unlockedSkins.clear();
  ASSERT_TRUE(store.Save(before));
  GyrelProgress after = SampleProgress();
  after.unlockedSkins.assign(2000, true);  // a file larger than the limit below

  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
  // again without special rights.
  rlimit small = old;
  small.rlim_cur = 1024;
  // By default this signal ends the process when a write passes the limit. Ignored, it lets the
  // write fail with an error the store can report.
  auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // Starts as true so that only a failed save can make it false.
  bool saved = true;
  std::string logged;
  {
    // The result and the log are only stored here and checked after the limit is restored, because
    // the limit covers the whole process, including files the test program itself may write.
    LogCapture log;
    saved = store.Save(after);
    logged = log.Text();
  }
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(saved);
  EXPECT_NE(logged.find("error [progress] save failed"), std::string::npos) << logged;
  EXPECT_EQ(store.Load(), before) << "the previous save is intact";
  // notAFolder is the test's own file from the first half; any further name would be a leftover of
  // the failed write.
  EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"gyrelProgress.fern", "notAFolder"}))
      << "no half-written temporary is left behind";
}

TEST(ProgressStore, BackgroundSavesLandInOrderAndTellTheirOutcomeOnTheMainThread) {
  TempFolder dir;
  engine::PosixFileSystem files;
  // Declared outside the blocks so that it outlives every store that posts outcomes to it.
  engine::MainThreadQueue mainThread;
  std::vector<std::pair<int, bool>> told;  // (level, saved), in the order the main thread heard
  {
    ProgressStore store(files, dir.Path());
    store.WriteInBackground(mainThread);
    for (int level = 1; level <= 3; ++level) {
      GyrelProgress p = SampleProgress();
      p.level = level;
      // The level is captured by value because the callback runs after the loop has moved on. The
      // list is captured by reference and is touched only when the queue is drained on this
      // thread.
      store.SaveThen(p, [&told, level](bool saved) { told.emplace_back(level, saved); });
    }
    // Waits for the writes, not for the callbacks. Those sit in the queue until Drain, which is
    // why nothing has been told yet.
    store.Flush();
    EXPECT_TRUE(told.empty()) << "outcomes run on the main thread, not on the writer";
    mainThread.Drain();
    EXPECT_EQ(told, (std::vector<std::pair<int, bool>>{{1, true}, {2, true}, {3, true}}));
    EXPECT_EQ(store.Load()->level, 3) << "the last save is the one on disk";

    // A plain Save after background ones lands after them.
    GyrelProgress last = SampleProgress();
    last.level = 9;
    // An empty callback is allowed: the save is queued and its outcome goes to nobody.
    store.SaveThen(SampleProgress(), {});
    // Save gives its result directly even in background mode, so it has to wait for the queued
    // write. Were it to overtake that write, the older record would end up on disk in place of
    // level 9.
    ASSERT_TRUE(store.Save(last));
    EXPECT_EQ(store.Load()->level, 9);
  }

  // A failed background write is told as failed, and the old file stays.
  WriteBytes(dir / "notAFolder", {1});
  told.clear();
  {
    ProgressStore blocked(files, dir / "notAFolder");
    blocked.WriteInBackground(mainThread);
    // Set up before the save is queued, since the writer may log its failure at any moment after
    // that.
    LogCapture log;
    blocked.SaveThen(SampleProgress(), [&told](bool saved) { told.emplace_back(0, saved); });
    blocked.Flush();
    mainThread.Drain();
    EXPECT_NE(log.Text().find("error [progress] save failed"), std::string::npos) << log.Text();
  }
  EXPECT_EQ(told, (std::vector<std::pair<int, bool>>{{0, false}}));

  // Saves still queued when the store closes are written before it goes.
  {
    ProgressStore store(files, dir.Path());
    store.WriteInBackground(mainThread);
    GyrelProgress p = SampleProgress();
    // The file holds level 9 at this point, so finding 42 later proves that the queued save was
    // written. There is no Flush here; closing the store has to do it.
    p.level = 42;
    store.SaveThen(p, {});
  }
  ProgressStore reader(files, dir.Path());
  EXPECT_EQ(reader.Load()->level, 42);
}

TEST(ProgressStore, FallbacksForValuesNoPlayCouldSave) {
  struct Case {
    // The first four are the stored values, the next four what the game should start with.
    std::int32_t level, score, skin, theme;
    std::int32_t expectedLevel, expectedScore, expectedSkin, expectedTheme;
  };
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  // Four skins and eight themes; the controller's own "theme 5 or more → 0" comes after this.
  const std::vector<Case> cases{
      {1, 0, 0, 0, 1, 0, 0, 0},        {25, 9000, 3, 7, 25, 9000, 3, 7}, {0, 0, 0, 0, 1, 0, 0, 0},
      {-4, 0, 0, 0, 1, 0, 0, 0},       {3, 0, 4, 0, 3, 0, 0, 0},         {3, 0, -1, 0, 3, 0, 0, 0},
      {3, 0, 0, 8, 3, 0, 0, 0},        {3, 0, 0, -2, 3, 0, 0, 0},        {3, -1, 0, 0, 3, 0, 0, 0},
      {3, kMin, 0, 0, 3, 0, 0, 0},     {3, kMax, 0, 0, 3, kMax, 0, 0},
  };
  for (const Case& c : cases) {
    GyrelProgress p;
    p.level = c.level;
    p.score = c.score;
    p.currentSelectedSkinIndex = c.skin;
    p.currentThemeIndex = c.theme;
    // The counts are 4 skins and 8 themes, so the last valid indexes are 3 and 7. An index outside
    // its range becomes 0, a level below 1 becomes 1 and a negative score becomes 0. Each value
    // falls back alone: skin 4 at level 3 gives skin 0 and keeps level 3. Large scores are not
    // capped.
    gyrel::FallBackToPlayableValues(p, 4, 8);
    EXPECT_EQ(p.level, c.expectedLevel) << c.level;
    EXPECT_EQ(p.score, c.expectedScore) << c.score;
    EXPECT_EQ(p.currentSelectedSkinIndex, c.expectedSkin) << c.skin;
    EXPECT_EQ(p.currentThemeIndex, c.expectedTheme) << c.theme;
  }
}

namespace {

// The state a crash-test child saves as its n-th save: every member follows from n, so a loaded
// record shows by itself whether it is one of the saved states.
GyrelProgress CrashState(std::int32_t n) {
  GyrelProgress p;
  p.level = 1 + n % 50;
  p.musicOn = (n & 1) != 0;
  p.soundOn = (n & 2) != 0;
  // The score holds n itself, so the parent can read n from a loaded record and rebuild the whole
  // state for comparison. For n = 5 that is level 6, music on, sound off, vibration on and the
  // flags 1, 0, 1, 0, 0.
  p.score = n;
  p.vibrateOn = (n & 4) != 0;
  p.currentSelectedSkinIndex = n % 7;
  p.currentThemeIndex = n % 5;
  p.unlockedSkins.resize(static_cast<std::size_t>(n % 37));  // files of different lengths
  // The remainder keeps the shift below 20, within the width of n, while the list can have up to
  // 36 flags.
  for (std::size_t i = 0; i < p.unlockedSkins.size(); ++i) p.unlockedSkins[i] = ((n >> (i % 20)) & 1) != 0;
  p.themeChanged = (n & 8) != 0;
  return p;
}

}  // namespace

TEST(ProgressStore, KilledMidSaveLeavesAWholeSavedState) {
  TempFolder dir;
  engine::PosixFileSystem files;
  ProgressStore store(files, dir.Path());
  // A whole save exists before the first child starts, so each child replaces an existing file.
  ASSERT_TRUE(store.Save(CrashState(0)));

  constexpr int kKills = 220;
  // Gives each child a range of its own: child 3 counts from 3,000,000 and could reach 3,999,999.
  // The largest number, just under 221 million, fits in 32 bits.
  constexpr std::int32_t kStatesPerChild = 1'000'000;
  std::mt19937 random(20240601);
  for (int kill = 1; kill <= kKills; ++kill) {
    const std::int32_t first = kill * kStatesPerChild;
    int started[2];
    ASSERT_EQ(::pipe(started), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Saves until killed, telling the parent once its first save is whole; a failed save ends the child
      // with a code the parent will not take for a kill.
      ::close(started[0]);
      for (std::int32_t n = first;; ++n) {
        // _exit skips the exit handlers and buffers inherited from the parent, so the child cannot
        // add to the parent's test output.
        if (!store.Save(CrashState(n))) ::_exit(3);
        // The byte is sent once, after the first save has returned. From then on the parent may
        // demand a state at least as new as this child's first.
        if (n == first && ::write(started[1], "s", 1) != 1) ::_exit(4);
      }
    }
    ::close(started[1]);
    char byte = 0;
    // Blocks until the byte arrives or the child ends. The parent has closed its own write end
    // above; otherwise a child that died early would leave this read waiting forever.
    const bool childSaved = ::read(started[0], &byte, 1) == 1;
    ::close(started[0]);
    // The kill then lands at a random moment of the saves that follow.
    if (childSaved) std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    ::kill(child, SIGKILL);
    int status = 0;
    // Reaps the child before any check on it can leave the test, and makes sure that nobody is
    // still writing when the file is loaded.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(childSaved) << "kill " << kill << ": the child failed its first save, status " << status;
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended on its own, status " << status;

    const std::optional<GyrelProgress> loaded = store.Load();
    ASSERT_TRUE(loaded.has_value()) << "kill " << kill << ": the file did not load";
    const std::int32_t n = loaded->score;
    ASSERT_EQ(*loaded, CrashState(n)) << "kill " << kill << ": not a state that was saved";
    // Whole is not enough; the state must also be recent. For child 3, a score under 3,000,000
    // would mean that a save reported as done had been lost.
    ASSERT_TRUE(n >= first && n < first + kStatesPerChild)
        << "kill " << kill << ": state " << n << " is older than this child's first whole save";
  }
}

TEST(ProgressStore, AFolderOrPipeAtTheSavesPlaceIsLeftAndNothingIsSaved) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* reason;
  };
  const std::vector<Case> cases{
      {"folder", [](const std::string& p) { std::filesystem::create_directory(p); }, "a folder, not a regular file"},
      {"pipe", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); }, "a named pipe (FIFO), not a regular file"},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    engine::PosixFileSystem files;
    ProgressStore store(files, dir.Path());
    c.make(store.Path());
    std::vector<gyrel::SaveOutcome> told;
    // Hears both saves but not the load, hence the two entries expected below.
    store.SetOutcomeListener([&told](const gyrel::SaveOutcome& o) { told.push_back(o); });
    // Called before the log is captured, so the line count below covers only the load and the two
    // saves.
    EXPECT_FALSE(store.CheckPlace().Ok()) << c.what;
    LogCapture log;
    ::alarm(20);  // a load that waits on the pipe ends the test program instead of hanging it
    EXPECT_FALSE(store.Load().has_value()) << c.what;
    ::alarm(0);
    EXPECT_TRUE(store.KeptAsidePath().empty()) << c.what << ": it is not a bad save, and is not moved";
    EXPECT_FALSE(store.Save(SampleProgress())) << c.what;
    EXPECT_FALSE(store.Save(SampleProgress())) << c.what;
    // The folder or pipe is still there under the save's name, with no temporary file and no moved
    // copy beside it.
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"gyrelProgress.fern"}) << c.what;
    const std::string text = log.Text();
    EXPECT_NE(text.find(store.Path() + "\" is " + c.reason), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << "the load's error, then one for both saves: " << text;
    ASSERT_EQ(told.size(), 2u) << c.what;
    EXPECT_FALSE(told[0].saved);
    EXPECT_EQ(told[0].reason, c.reason);
  }
}

namespace {

// The disk, with writes failing while `fault` is set (a full disk, a read-only folder), as they
// would fail for any user, root included.
class FaultyFiles final : public engine::FileSystem {
 public:
  // Background runs read this on the writer thread without a lock, so a test may change it only
  // after Flush, when no write is under way.
  std::string fault;
  engine::FileReadResult ReadFile(const std::string& path, std::size_t max) override { return _disk.ReadFile(path, max); }
  engine::FileResult WriteFileAtomic(const std::string& path, std::span<const std::uint8_t> bytes) override {
    if (!fault.empty()) {
      // Gives both forms of the failure: the full message with the path, which goes to the log,
      // and the bare reason, which goes to the listener. The fixed suffix lets the test compare
      // the log text exactly.
      return {engine::FileStatus::Failed, "cannot write " + engine::QuotePath(path + ".tmp-Xy12Ab") + ": " + fault, fault};
    }
    return _disk.WriteFileAtomic(path, bytes);
  }
  engine::FileResult CheckFileKind(const std::string& path) override { return _disk.CheckFileKind(path); }
  bool Exists(const std::string& path) override { return _disk.Exists(path); }
  engine::FileResult MoveAside(const std::string& path, std::string& keptAs) override {
    return _disk.MoveAside(path, keptAs);
  }
  engine::FileResult CreateFolders(const std::string& path) override { return _disk.CreateFolders(path); }

 private:
  engine::PosixFileSystem _disk;
};

}  // namespace

TEST(ProgressStore, EachOutcomeIsToldAndARepeatedFaultIsLoggedOnce) {
  // Saving at once and in the background must give the same outcomes, log lines and final file.
  for (const bool background : {false, true}) {
    TempFolder dir;
    FaultyFiles files;
    engine::MainThreadQueue mainThread;
    ProgressStore store(files, dir.Path());
    if (background) store.WriteInBackground(mainThread);
    std::vector<std::string> told;  // "saved" or the reason, in the order the main thread heard
    store.SetOutcomeListener([&told](const gyrel::SaveOutcome& o) { told.push_back(o.saved ? "saved" : o.reason); });
    GyrelProgress before = SampleProgress();
    // There is no callback for this save, yet the listener still hears its outcome.
    store.SaveThen(before, {});
    store.Flush();  // each change of the disk below waits for the saves before it

    LogCapture log;
    files.fault = "No space left on device";
    GyrelProgress after = before;
    after.level = 26;
    for (int i = 0; i < 3; ++i) store.SaveThen(after, {});
    store.Flush();
    // A different reason counts as a new fault and is logged even though no save has worked in
    // between.
    files.fault = "Permission denied";
    store.SaveThen(after, {});
    store.Flush();
    files.fault.clear();  // the player made room
    after.level = 27;
    store.SaveThen(after, {});
    store.Flush();
    files.fault = "No space left on device";  // and filled the disk again
    GyrelProgress lost = after;
    lost.level = 28;
    store.SaveThen(lost, {});
    store.Flush();
    // In background mode the outcomes have only been queued until here, so the list of them is
    // complete only after this call.
    mainThread.Drain();

    EXPECT_EQ(told, (std::vector<std::string>{"saved", "No space left on device", "No space left on device",
                                              "No space left on device", "Permission denied", "saved",
                                              "No space left on device"}))
        << (background ? "background" : "at once");
    const std::string text = log.Text();
    // Five saves fail but three lines are logged: one for the three full-disk failures in a row,
    // one for the denied permission, and one for the full disk again after level 27 was saved.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << "one line a fault, and again after a save worked: " << text;
    EXPECT_NE(text.find("save failed: cannot write \"" + store.Path() + ".tmp-Xy12Ab\": No space left on device"),
              std::string::npos)
        << text;
    // Level 27 was the last save to succeed; the failed save of level 28 must not have touched it.
    EXPECT_EQ(store.Load(), after) << "the last whole save stays";
  }
}
