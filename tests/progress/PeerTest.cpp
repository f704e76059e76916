// The runtime's own binary serialiser (Mono's, through tests/progress/peer)
// reads what we write and writes what we read, field for field.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "GraphBuilder.h"
#include "TestSupport.h"
#include "app/ShowProgress.h"
#include "gyrel/view/game/ProgressFormat.h"

using gyrel::GyrelProgress;
using progress_test::ReadBytes;
using progress_test::SampleProgress;
using progress_test::TempFolder;
using progress_test::WriteBytes;

namespace {

// Checks the game's progress format against a separate program run under mono, in both directions.
// Our bytes go to a file that the peer prints, and its text must equal what ShowProgress prints;
// the peer also writes files from command line arguments, and ReadProgress must recover their
// fields. The later tests go further and compare whole files byte for byte. RunPeer carries all of
// these exchanges, and a file in a temporary folder is what the two sides share.
struct PeerRun {
  // Stays -1 when the pipe or fork fails or a signal ends the child, so none of these can pass for
  // exit code 0.
  int exitCode = -1;
  std::string out;
};

// Runs the peer under mono without a shell, collecting what it prints.
PeerRun RunPeer(const std::vector<std::string>& args) {
  // The first entry is both argv[0] and the path given to execv, which does not search PATH.
  std::vector<std::string> argv{GYREL_MONO, GYREL_PROGRESS_PEER};
  argv.insert(argv.end(), args.begin(), args.end());
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {};
  // If fork fails, the parent's path still works: with the write end closed the read ends at once,
  // waitpid is skipped and the exit code stays -1.
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipeFds[1], STDOUT_FILENO);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    // execv needs a null pointer at the end of the array. It returns only on failure, and then
    // _exit ends the child without running the test program's exit handlers or flushing its copied
    // buffers.
    raw.push_back(nullptr);
    ::execv(raw[0], raw.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  PeerRun run;
  char buffer[4096];
  // Reads until the end of the output before waiting: a child that filled the pipe would block,
  // and waiting for it first would never finish. The end comes only because the parent has closed
  // its own write end.
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) run.out.append(buffer, static_cast<std::size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  return run;
}

// ASSERT cannot be used in a function that returns a value, so a failure is recorded and whatever
// was printed is still returned.
std::string OurJson(const std::string& file) {
  std::ostringstream out, err;
  EXPECT_EQ(gyrel::ShowProgress(file, out, err), 0) << err.str();
  return out.str();
}

// One digit per flag, so true, false, true gives "101". An empty list becomes "-" so that the
// argument is not an empty string.
std::string Flags(const std::vector<bool>& flags) {
  if (flags.empty()) return "-";
  std::string s;
  for (bool f : flags) s += f ? '1' : '0';
  return s;
}

// The peer reads these by position, so the order must not change; the flags are entry 9, counting
// from 0. A capacity of -1 lets the list grow by adding, and "-" as a name keeps the peer's own.
std::vector<std::string> PeerWriteArgs(const std::string& file, const GyrelProgress& p, int capacity,
                                       const std::string& library, const std::string& className) {
  auto flag = [](bool b) { return std::string(b ? "1" : "0"); };
  return {"write", file, std::to_string(p.level), flag(p.musicOn), flag(p.soundOn), std::to_string(p.score),
          flag(p.vibrateOn), std::to_string(p.currentSelectedSkinIndex), std::to_string(p.currentThemeIndex),
          Flags(p.unlockedSkins), flag(p.themeChanged), std::to_string(capacity), library, className};
}

GyrelProgress WithFlags(std::vector<bool> flags) {
  GyrelProgress p = SampleProgress();
  p.unlockedSkins = std::move(flags);
  return p;
}

// Covers the sign bit and full width of the 32-bit fields: the minimum is stored as 00 00 00 80
// and -1 as four FF bytes.
GyrelProgress Extremes() {
  GyrelProgress p = SampleProgress();
  p.level = std::numeric_limits<std::int32_t>::min();
  p.score = std::numeric_limits<std::int32_t>::max();
  p.currentSelectedSkinIndex = -1;
  return p;
}

GyrelProgress FirstRun() {
  GyrelProgress p;
  p.soundOn = true;
  p.unlockedSkins = {true, false, false, false, false};
  return p;
}

}  // namespace

TEST(ProgressPeer, RuntimeReadsWhatWeWrite) {
  TempFolder dir;
  struct Case {
    const char* what;
    GyrelProgress progress;
    gyrel::BoolListLayout layout;
  };
  const std::vector<Case> cases{
      {"first run", FirstRun(), gyrel::LayoutOfListBuiltByAdding(5)},
      {"sample", SampleProgress(), gyrel::LayoutOfListBuiltByAdding(6)},
      {"empty list", WithFlags({}), {0, 0}},
      {"many skins", WithFlags(std::vector<bool>(40, true)), gyrel::LayoutOfListBuiltByAdding(40)},
      {"storage above size", WithFlags({true, false, true}), {64, 9}},
      {"extremes", Extremes(), gyrel::LayoutOfListBuiltByAdding(6)},
  };
  for (const Case& c : cases) {
    const std::string file = dir / "ours.fern";
    // The same file is then read by the peer and by ShowProgress, so any difference in the text
    // comes from the readers.
    WriteBytes(file, gyrel::WriteProgress(c.progress, c.layout));
    const PeerRun run = RunPeer({"read", file});
    ASSERT_EQ(run.exitCode, 0) << c.what << ": the runtime refused our file";
    EXPECT_EQ(run.out, OurJson(file)) << c.what;
  }
}

TEST(ProgressPeer, WeReadWhatTheRuntimeWrites) {
  TempFolder dir;
  struct Case {
    const char* what;
    GyrelProgress progress;
    int capacity;  // -1: grown by adding
    std::string library, className;
    // A list grown by adding goes from 0 to 4 to 8 slots, so five or six flags give 8. A requested
    // 50 is kept, and an empty list that never got storage has 0.
    std::int32_t expectedCapacity;
  };
  const std::string ourLibrary(gyrel::kProgressLibraryName);
  const std::string ourClass(gyrel::kProgressClassName);
  const std::vector<Case> cases{
      {"peer's own names", SampleProgress(), -1, "-", "-", 8},
      {"another library and namespace", FirstRun(), -1, "Elsewhere, Version=9.9.9.9", "Far.Away.GyrelProgress", 8},
      {"storage above size", WithFlags({true, false, true, true, false}), 50, "-", "-", 50},
      {"empty list", WithFlags({}), -1, "-", "-", 0},
      {"empty list with storage", WithFlags({}), 10, ourLibrary, ourClass, 10},
      {"extremes", Extremes(), -1, ourLibrary, ourClass, 8},
  };
  for (const Case& c : cases) {
    const std::string file = dir / "theirs.fern";
    const PeerRun run = RunPeer(PeerWriteArgs(file, c.progress, c.capacity, c.library, c.className));
    ASSERT_EQ(run.exitCode, 0) << c.what;
    const gyrel::ProgressReadResult read = gyrel::ReadProgress(ReadBytes(file));
    ASSERT_TRUE(read.ok) << c.what << ": " << read.error;
    EXPECT_EQ(read.progress, c.progress) << c.what;
    EXPECT_EQ(read.listLayout.capacity, c.expectedCapacity) << c.what;
    if (c.library == "-") {
      EXPECT_EQ(read.className, "Peer.Saves.GyrelProgress");
      // Only the start is compared, since a full assembly name goes on with its version and other
      // parts.
      EXPECT_EQ(read.libraryName.rfind("ProgressPeer, ", 0), 0u) << read.libraryName;
    } else {
      // Names chosen by the writer come back unchanged, so a foreign namespace or library does not
      // stop the reader.
      EXPECT_EQ(read.className, c.className);
      EXPECT_EQ(read.libraryName, c.library);
    }
  }
}

TEST(ProgressPeer, OurBytesAreTheRuntimesBytes) {
  // Named as we name it, the runtime writes exactly our file: the list type's name, the ids and the list's
  // bookkeeping all agree.
  TempFolder dir;
  // Seventeen flags pass the step at 16, so the storage grows to 32 and the unused slots are
  // compared too.
  for (const GyrelProgress& p : {FirstRun(), SampleProgress(), WithFlags({}), WithFlags(std::vector<bool>(17, false))}) {
    const std::string file = dir / "theirs.fern";
    const PeerRun run = RunPeer(PeerWriteArgs(file, p, -1, std::string(gyrel::kProgressLibraryName),
                                              std::string(gyrel::kProgressClassName)));
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadBytes(file), gyrel::WriteProgress(p)) << Flags(p.unlockedSkins);
  }
}

TEST(ProgressPeer, ANullSkinListTheRuntimeWritesReadsAsNoSkins) {
  TempFolder dir;
  const std::string file = dir / "theirs.fern";
  const GyrelProgress p = SampleProgress();
  std::vector<std::string> args = PeerWriteArgs(file, p, -1, std::string(gyrel::kProgressLibraryName),
                                                std::string(gyrel::kProgressClassName));
  // Replaces the flags argument, which is entry 9 in the order set by PeerWriteArgs.
  args[9] = "null";
  ASSERT_EQ(RunPeer(args).exitCode, 0);
  const gyrel::ProgressReadResult read = gyrel::ReadProgress(ReadBytes(file));
  ASSERT_TRUE(read.ok) << read.error;
  // A null list reads the same as an empty one; the other fields must be unaffected.
  GyrelProgress expected = p;
  expected.unlockedSkins.clear();
  EXPECT_EQ(read.progress, expected);
  // The graph the tests build for a null list is the runtime's own, byte for byte.
  progress_test::GraphOptions nullList;
  // Both options are needed: the first writes a null record in place of the reference, the second
  // leaves out the list and array records that nothing would point to.
  nullList.nullList = true;
  nullList.listRecords = false;
  EXPECT_EQ(ReadBytes(file), progress_test::BuildGraph(p, nullList));
}
