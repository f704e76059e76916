// The POSIX file door and the save folder's choice.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <functional>
#include <map>

#include "TestSupport.h"
#include "engine/io/PosixFileSystem.h"
#include "engine/io/SaveFolder.h"

using engine::FileStatus;
using progress_test::FilesIn;
using progress_test::ReadBytes;
using progress_test::Snapshot;
using progress_test::TempFolder;
using progress_test::WriteBytes;

// Exercises engine::PosixFileSystem on real files, then the functions that choose the save and
// cache folders. Each file test makes its own TempFolder, sets the scene with plain POSIX or
// helper calls, runs an operation, and checks the returned status or message together with what is
// left on disk. The two path-choice tests pass only strings; the last test joins both halves by
// giving ResolveSaveFolder a file system with which to create the folder it chose. No test relies
// on what another left behind.
TEST(PosixFileSystem, ReadsWholeFilesUpToTheCap) {
  TempFolder dir;
  engine::PosixFileSystem files;
  const std::vector<std::uint8_t> bytes(1000, 7);
  WriteBytes(dir / "f", bytes);

  // The cap is inclusive: 1000 bytes pass a limit of 1000, while a limit of 999 gives TooLarge
  // rather than the first 999 bytes.
  const engine::FileReadResult exact = files.ReadFile(dir / "f", 1000);
  ASSERT_TRUE(exact.result.Ok()) << exact.result.message;
  EXPECT_EQ(exact.bytes, bytes);
  EXPECT_EQ(files.ReadFile(dir / "f", 999).result.status, FileStatus::TooLarge);

  // An empty file is a successful read of no bytes, so callers must look at the status, not the
  // size, to tell it from a missing file.
  WriteBytes(dir / "empty", {});
  const engine::FileReadResult empty = files.ReadFile(dir / "empty", 10);
  EXPECT_TRUE(empty.result.Ok());
  EXPECT_TRUE(empty.bytes.empty());

  const engine::FileReadResult missing = files.ReadFile(dir / "nothing", 10);
  EXPECT_EQ(missing.result.status, FileStatus::NotFound);
  EXPECT_NE(missing.result.message.find(dir / "nothing"), std::string::npos) << missing.result.message;

}

TEST(PosixFileSystem, OnlyRegularFilesAreReadAndNothingWaitsOnAPipe) {
  TempFolder dir;
  engine::PosixFileSystem files;
  // Nobody ever opens this pipe for writing, so an ordinary blocking open for reading would wait
  // for ever.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  // A relative link target is resolved from the link's own folder, so "pipe" is enough here.
  ASSERT_EQ(::symlink("pipe", (dir / "link-to-pipe").c_str()), 0);
  struct Case {
    std::string path, kind;
  };
  const std::vector<Case> cases{
      {dir.Path(), "a folder"},
      {dir / "pipe", "a named pipe (FIFO)"},
      {dir / "link-to-pipe", "a named pipe (FIFO)"},
      {"/dev/null", "a character device"},
  };
  // A read that waits on the pipe's absent writer ends this test program instead of hanging it.
  ::alarm(20);
  for (const Case& c : cases) {
    const engine::FileReadResult read = files.ReadFile(c.path, 10);
    EXPECT_EQ(read.result.status, FileStatus::WrongKind) << c.path;
    // For the link, the message gives the link's own path but the kind of what it leads to.
    EXPECT_NE(read.result.message.find("\"" + c.path + "\" is " + c.kind + ", not a regular file"), std::string::npos)
        << read.result.message;
    // The check made without reading must agree with ReadFile on every one of these paths.
    EXPECT_EQ(files.CheckFileKind(c.path).status, FileStatus::WrongKind) << c.path;
  }
  ::alarm(0);

  // A name that would end the log line and colour the terminal is shown escaped, on one line.
  const std::string hostile = dir / "pipe\n[error] fake line\x1b[31m";
  // The name holds a real newline and a real escape byte, both legal in a POSIX file name.
  ASSERT_EQ(::mkfifo(hostile.c_str(), 0600), 0);
  const std::string message = files.ReadFile(hostile, 10).result.message;
  // The doubled backslashes look for the visible text \n and \x1b, not for the control characters
  // themselves.
  EXPECT_NE(message.find("pipe\\n[error] fake line\\x1b[31m\" is a named pipe"), std::string::npos) << message;
  // find_first_of matches either character alone, so a single raw newline or escape byte anywhere
  // in the message fails this.
  EXPECT_EQ(message.find_first_of("\n\x1b"), std::string::npos) << message;

  WriteBytes(dir / "plain", {1});
  EXPECT_TRUE(files.CheckFileKind(dir / "plain").Ok());
  EXPECT_TRUE(files.CheckFileKind(dir / "nothing").Ok()) << "nothing there yet is a place for a file";
}

TEST(PosixFileSystem, AtomicWriteReplacesAndLeavesNoTemporary) {
  TempFolder dir;
  engine::PosixFileSystem files;
  const std::vector<std::uint8_t> first{1, 2, 3};
  // The second content differs in both length and value, so leftovers of the first three bytes
  // could not pass unnoticed.
  const std::vector<std::uint8_t> second(5000, 9);
  ASSERT_TRUE(files.WriteFileAtomic(dir / "save", first).Ok());
  EXPECT_EQ(ReadBytes(dir / "save"), first);
  ASSERT_TRUE(files.WriteFileAtomic(dir / "save", second).Ok());
  EXPECT_EQ(ReadBytes(dir / "save"), second);
  // The listing must hold the save alone; a temporary left by either write would appear beside it.
  EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"save"});
  struct stat info {};
  ASSERT_EQ(::stat((dir / "save").c_str(), &info), 0);
  // The mask drops the file type bits and keeps the permissions: 0600 is read and write for the
  // owner and nothing for anyone else. It is checked after the second write, so it covers a
  // replaced file.
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "saves are the player's own";
}

namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The target is stored as given, so relative targets stay inside the temporary folder. A failed
// ASSERT leaves only this helper; the calling test carries on.
void Link(const TempFolder& d, const std::string& name, const std::string& target) {
  ASSERT_EQ(::symlink(target.c_str(), (d / name).c_str()), 0) << name;
}

}  // namespace

// Each case prepares a fresh folder, writes "new" through the given path, and compares status,
// message and the whole folder afterwards.
TEST(PosixFileSystem, AtomicWriteByWhatStandsAtTheFilesPlace) {
  struct Case {
    const char* what;
    std::function<void(const TempFolder&)> make;
    FileStatus status;
    std::string message;  // part of the message, "<dir>" standing for the folder; empty when Ok
    // The complete expected folder, from relative path to a description such as "file new" or
    // "link to synced". Being compared whole, it also catches stray temporaries and links that
    // were replaced by files.
    std::map<std::string, std::string> after;
    std::string path = "save";
  };
  const std::vector<Case> cases{
      {"nothing yet", [](const TempFolder&) {}, FileStatus::Ok, "", {{"save", "file new"}}},
      {"a link: the file it leads to is replaced and the link stays",
       [](const TempFolder& d) {
         WriteBytes(d / "synced", Bytes("old"));
         Link(d, "save", "synced");
       },
       FileStatus::Ok, "", {{"save", "link to synced"}, {"synced", "file new"}}},
      {"a link into another folder: the temporary is made there",
       [](const TempFolder& d) {
         // A rename cannot cross file systems, so the temporary has to stand beside the real file
         // and not beside the link.
         std::filesystem::create_directory(d / "sync");
         WriteBytes(d / "sync/real", Bytes("old"));
         Link(d, "save", "sync/real");
       },
       FileStatus::Ok, "", {{"save", "link to sync/real"}, {"sync", "folder"}, {"sync/real", "file new"}}},
      {"a chain of links",
       [](const TempFolder& d) {
         WriteBytes(d / "end", Bytes("old"));
         // Two hops, save to middle to end: only the last file may change, and both links must
         // survive.
         Link(d, "save", "middle");
         Link(d, "middle", "end");
       },
       FileStatus::Ok, "", {{"end", "file new"}, {"middle", "link to end"}, {"save", "link to middle"}}},
      {"a link to nothing yet: the file is made where it leads",
       [](const TempFolder& d) { Link(d, "save", "synced"); },
       FileStatus::Ok, "", {{"save", "link to synced"}, {"synced", "file new"}}},
      {"a link into a missing folder",
       [](const TempFolder& d) { Link(d, "save", "gone/save"); },
       FileStatus::Failed, "cannot create a temporary file for \"<dir>/gone/save\": No such file or directory",
       {{"save", "link to gone/save"}}},
      {"a loop of links",
       [](const TempFolder& d) {
         // The links point at each other, so following them has to stop at some limit and report a
         // failure instead of running on.
         Link(d, "save", "other");
         Link(d, "other", "save");
       },
       FileStatus::Failed, "too many links to follow from \"<dir>/save\"",
       {{"other", "link to save"}, {"save", "link to other"}}},
      {"a folder", [](const TempFolder& d) { std::filesystem::create_directory(d / "save"); },
       FileStatus::WrongKind, "\"<dir>/save\" is a folder, not a regular file", {{"save", "folder"}}},
      {"a named pipe", [](const TempFolder& d) { ::mkfifo((d / "save").c_str(), 0600); },
       FileStatus::WrongKind, "\"<dir>/save\" is a named pipe (FIFO), not a regular file", {{"save", "other"}}},
      {"a link planted at the old temporary name leads elsewhere",
       [](const TempFolder& d) {
         // Opening a fixed name "save.tmp" for writing would follow this link and overwrite
         // victim/file. The snapshot expects both the link and the file it leads to unchanged.
         std::filesystem::create_directory(d / "victim");
         WriteBytes(d / "victim/file", Bytes("precious"));
         Link(d, "save.tmp", "victim/file");
       },
       FileStatus::Ok, "",
       {{"save", "file new"}, {"save.tmp", "link to victim/file"}, {"victim", "folder"}, {"victim/file", "file precious"}}},
      {"a path through a plain file", [](const TempFolder& d) { WriteBytes(d / "plain", Bytes("x")); },
       FileStatus::Failed, "cannot inspect \"<dir>/plain/save\": Not a directory", {{"plain", "file x"}}, "plain/save"},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    engine::PosixFileSystem files;
    c.make(dir);
    const engine::FileResult written = files.WriteFileAtomic(dir / c.path, Bytes("new"));
    EXPECT_EQ(written.status, c.status) << c.what << ": " << written.message;
    std::string message = c.message;
    // The folder's path differs from run to run, so the five characters of "<dir>" are swapped for
    // it here. No expected message holds the marker more than once.
    if (const auto at = message.find("<dir>"); at != std::string::npos) message.replace(at, 5, dir.Path());
    // An empty string is found in any text, so the check would prove nothing for the Ok cases.
    if (!message.empty()) {
      EXPECT_NE(written.message.find(message), std::string::npos) << c.what << ": " << written.message;
    }
    EXPECT_EQ(Snapshot(dir.Path()), c.after) << c.what;
  }
}

TEST(PosixFileSystem, StaleTemporariesAreSweptAndNothingElse) {
  TempFolder dir;
  engine::PosixFileSystem files;
  // Sets access and modification times back by the given seconds. AT_SYMLINK_NOFOLLOW ages a link
  // itself; without it the file behind the link would be aged instead.
  const auto age = [&](const std::string& name, long seconds) {
    const timespec when[2] = {{std::time(nullptr) - seconds, 0}, {std::time(nullptr) - seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / name).c_str(), when, AT_SYMLINK_NOFOLLOW), 0) << name;
  };
  // A minute beyond the limit keeps the outcome clear of the boundary.
  const long stale = engine::PosixFileSystem::kStaleTemporarySeconds + 60;
  // Swept: the name is "save.tmp-" plus six characters, and it is old enough.
  WriteBytes(dir / "save.tmp-aB3dE9", Bytes("killed mid-save"));
  age("save.tmp-aB3dE9", stale);
  WriteBytes(dir / "save.tmp", Bytes("an older build's"));
  age("save.tmp", stale);
  // Kept: it has the same shape of name but is left at its current time, as a save in progress
  // would be.
  WriteBytes(dir / "save.tmp-Zz0000", Bytes("another game saving now"));
  // Kept although old: "long-name" has nine characters, not six.
  WriteBytes(dir / "save.tmp-long-name", Bytes("not ours"));
  age("save.tmp-long-name", stale);
  WriteBytes(dir / "victim", Bytes("precious"));
  // Kept although the name fits and it is old: it is a link, not a regular file.
  Link(dir, "save.tmp-Lnk000", "victim");
  age("save.tmp-Lnk000", stale);

  // No separate clean-up call exists here; an ordinary save does the sweeping.
  ASSERT_TRUE(files.WriteFileAtomic(dir / "save", Bytes("new")).Ok());
  // Of the entries made above, only save.tmp-aB3dE9 and save.tmp are gone.
  EXPECT_EQ(Snapshot(dir.Path()), (std::map<std::string, std::string>{{"save", "file new"},
                                                                       {"save.tmp-Lnk000", "link to victim"},
                                                                       {"save.tmp-Zz0000", "file another game saving now"},
                                                                       {"save.tmp-long-name", "file not ours"},
                                                                       {"victim", "file precious"}}));
}

TEST(PosixFileSystem, MoveAsideNeverOverwritesAnEarlierBadFile) {
  TempFolder dir;
  engine::PosixFileSystem files;
  std::vector<std::string> kept;
  for (std::uint8_t n = 0; n < 3; ++n) {
    // Each round puts a new file with its own content at the same path, so the move has to find a
    // free name every time.
    WriteBytes(dir / "save", {n});
    std::string keptAs;
    ASSERT_TRUE(files.MoveAside(dir / "save", keptAs).Ok());
    EXPECT_FALSE(files.Exists(dir / "save"));
    EXPECT_EQ(ReadBytes(keptAs), std::vector<std::uint8_t>{n});
    // rfind with position 0 can match only at the start, which makes this a test for the prefix.
    EXPECT_EQ(keptAs.rfind(dir / "save.bad-", 0), 0u) << keptAs;
    kept.push_back(keptAs);
  }
  // The count is what shows that no later move replaced an earlier file; the loop itself checks
  // just the newest one.
  EXPECT_EQ(FilesIn(dir.Path()).size(), 3u) << "three bad files in about a second keep three names";
  std::string keptAs;
  // The last round moved the file away, so nothing is left at the path.
  EXPECT_EQ(files.MoveAside(dir / "save", keptAs).status, FileStatus::NotFound);
}

TEST(PosixFileSystem, CreateFoldersMakesParentsAndRefusesAFileInTheWay) {
  TempFolder dir;
  engine::PosixFileSystem files;
  ASSERT_TRUE(files.CreateFolders(dir / "a/b/c").Ok());
  EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b/c"));
  EXPECT_TRUE(files.CreateFolders(dir / "a/b/c").Ok()) << "an existing folder is fine";
  WriteBytes(dir / "a/file", {1});
  // A plain file stands where a parent folder is needed, so d cannot be made beneath it.
  const engine::FileResult blocked = files.CreateFolders(dir / "a/file/d");
  EXPECT_FALSE(blocked.Ok());
  EXPECT_NE(blocked.message.find("a/file"), std::string::npos) << blocked.message;
}

// The override is used exactly as given, while the other two sources get the game's name appended:
// "/xdg" becomes "/xdg/gyrel". With no usable source the path is empty, which callers must treat
// as no folder.
TEST(SaveFolder, ChosenByOverrideThenXdgThenHome) {
  struct Case {
    engine::SaveFolderInputs inputs;
    std::string expected;
  };
  const std::vector<Case> cases{
      {{"/given", "/xdg", "/home/p", ""}, "/given"},
      {{"", "/xdg", "/home/p", ""}, "/xdg/gyrel"},
      {{"", "", "/home/p", ""}, "/home/p/.local/share/gyrel"},
      {{"", "relative/xdg", "/home/p", ""}, "/home/p/.local/share/gyrel"},  // not absolute: ignored
      {{"", "", "", ""}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::SaveFolderPath(c.inputs, "gyrel"), c.expected) << c.expected;
}

// Same order as for saves but without an override: one is set in every case and must not show in
// any result, not even when the other inputs are empty.
TEST(SaveFolder, CacheFolderByXdgThenHome) {
  struct Case {
    std::string xdgCache, home, expected;
  };
  const std::vector<Case> cases{
      {"/cache", "/home/p", "/cache/gyrel"},
      {"", "/home/p", "/home/p/.cache/gyrel"},
      {"relative", "/home/p", "/home/p/.cache/gyrel"},  // not absolute: ignored
      {"", "", ""},
  };
  for (const Case& c : cases) {
    engine::SaveFolderInputs inputs;
    inputs.overrideDir = "/saves";  // the save folder's override is not the cache's
    inputs.home = c.home;
    inputs.xdgCacheHome = c.xdgCache;
    EXPECT_EQ(engine::CacheFolderPath(inputs, "gyrel"), c.expected) << c.expected;
  }
}

TEST(SaveFolder, ResolveCreatesTheFolderOrSaysWhyNot) {
  TempFolder dir;
  engine::PosixFileSystem files;
  // Neither data nor data/gyrel exists yet, so both levels have to be created.
  const engine::SaveFolder made = engine::ResolveSaveFolder(files, {"", dir / "data", "", ""}, "gyrel");
  ASSERT_TRUE(made.result.Ok()) << made.result.message;
  EXPECT_EQ(made.path, dir / "data/gyrel");
  EXPECT_TRUE(std::filesystem::is_directory(made.path));

  // With all inputs empty there is no path to create, and the message must name the option that
  // supplies one.
  const engine::SaveFolder none = engine::ResolveSaveFolder(files, {}, "gyrel");
  EXPECT_FALSE(none.result.Ok());
  EXPECT_NE(none.result.message.find("--save-dir"), std::string::npos) << none.result.message;
}
