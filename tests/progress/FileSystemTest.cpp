// The POSIX file door and the save folder's choice.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TestSupport.h"
#include "engine/io/PosixFileSystem.h"
#include "engine/io/SaveFolder.h"

using engine::FileStatus;
using progress_test::FilesIn;
using progress_test::ReadBytes;
using progress_test::TempFolder;
using progress_test::WriteBytes;

TEST(PosixFileSystem, ReadsWholeFilesUpToTheCap) {
  TempFolder dir;
  engine::PosixFileSystem files;
  const std::vector<std::uint8_t> bytes(1000, 7);
  WriteBytes(dir / "f", bytes);

  const engine::FileReadResult exact = files.ReadFile(dir / "f", 1000);
  ASSERT_TRUE(exact.result.Ok()) << exact.result.message;
  EXPECT_EQ(exact.bytes, bytes);
  EXPECT_EQ(files.ReadFile(dir / "f", 999).result.status, FileStatus::TooLarge);

  WriteBytes(dir / "empty", {});
  const engine::FileReadResult empty = files.ReadFile(dir / "empty", 10);
  EXPECT_TRUE(empty.result.Ok());
  EXPECT_TRUE(empty.bytes.empty());

  const engine::FileReadResult missing = files.ReadFile(dir / "nothing", 10);
  EXPECT_EQ(missing.result.status, FileStatus::NotFound);
  EXPECT_NE(missing.result.message.find(dir / "nothing"), std::string::npos) << missing.result.message;

  const engine::FileReadResult folder = files.ReadFile(dir.Path(), 10);
  EXPECT_EQ(folder.result.status, FileStatus::Failed);
  EXPECT_NE(folder.result.message.find("not a regular file"), std::string::npos) << folder.result.message;
}

TEST(PosixFileSystem, AtomicWriteReplacesAndLeavesNoTemporary) {
  TempFolder dir;
  engine::PosixFileSystem files;
  const std::vector<std::uint8_t> first{1, 2, 3};
  const std::vector<std::uint8_t> second(5000, 9);
  ASSERT_TRUE(files.WriteFileAtomic(dir / "save", first).Ok());
  EXPECT_EQ(ReadBytes(dir / "save"), first);
  ASSERT_TRUE(files.WriteFileAtomic(dir / "save", second).Ok());
  EXPECT_EQ(ReadBytes(dir / "save"), second);
  EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"save"});
  struct stat info {};
  ASSERT_EQ(::stat((dir / "save").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "saves are the player's own";
}

TEST(PosixFileSystem, FailedWriteNamesThePlaceAndKeepsTheOldFile) {
  TempFolder dir;
  engine::PosixFileSystem files;
  WriteBytes(dir / "plain", {1});
  // A folder path running through a plain file cannot hold a file.
  const engine::FileResult underFile = files.WriteFileAtomic(dir / "plain/save", std::vector<std::uint8_t>{1});
  EXPECT_EQ(underFile.status, FileStatus::Failed);
  EXPECT_NE(underFile.message.find("plain/save.tmp"), std::string::npos) << underFile.message;

  // A folder standing where the file should go: the rename fails and the temporary is cleaned up.
  ASSERT_TRUE(files.CreateFolders(dir / "occupied/inside").Ok());
  const engine::FileResult overFolder = files.WriteFileAtomic(dir / "occupied", std::vector<std::uint8_t>{1});
  EXPECT_EQ(overFolder.status, FileStatus::Failed);
  EXPECT_NE(overFolder.message.find("cannot replace"), std::string::npos) << overFolder.message;
  EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"occupied", "plain"}));
}

TEST(PosixFileSystem, MoveAsideNeverOverwritesAnEarlierBadFile) {
  TempFolder dir;
  engine::PosixFileSystem files;
  std::vector<std::string> kept;
  for (std::uint8_t n = 0; n < 3; ++n) {
    WriteBytes(dir / "save", {n});
    std::string keptAs;
    ASSERT_TRUE(files.MoveAside(dir / "save", keptAs).Ok());
    EXPECT_FALSE(files.Exists(dir / "save"));
    EXPECT_EQ(ReadBytes(keptAs), std::vector<std::uint8_t>{n});
    EXPECT_EQ(keptAs.rfind(dir / "save.bad-", 0), 0u) << keptAs;
    kept.push_back(keptAs);
  }
  EXPECT_EQ(FilesIn(dir.Path()).size(), 3u) << "three bad files in about a second keep three names";
  std::string keptAs;
  EXPECT_EQ(files.MoveAside(dir / "save", keptAs).status, FileStatus::NotFound);
}

TEST(PosixFileSystem, CreateFoldersMakesParentsAndRefusesAFileInTheWay) {
  TempFolder dir;
  engine::PosixFileSystem files;
  ASSERT_TRUE(files.CreateFolders(dir / "a/b/c").Ok());
  EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b/c"));
  EXPECT_TRUE(files.CreateFolders(dir / "a/b/c").Ok()) << "an existing folder is fine";
  WriteBytes(dir / "a/file", {1});
  const engine::FileResult blocked = files.CreateFolders(dir / "a/file/d");
  EXPECT_FALSE(blocked.Ok());
  EXPECT_NE(blocked.message.find("a/file"), std::string::npos) << blocked.message;
}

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
  const engine::SaveFolder made = engine::ResolveSaveFolder(files, {"", dir / "data", "", ""}, "gyrel");
  ASSERT_TRUE(made.result.Ok()) << made.result.message;
  EXPECT_EQ(made.path, dir / "data/gyrel");
  EXPECT_TRUE(std::filesystem::is_directory(made.path));

  const engine::SaveFolder none = engine::ResolveSaveFolder(files, {}, "gyrel");
  EXPECT_FALSE(none.result.Ok());
  EXPECT_NE(none.result.message.find("--save-dir"), std::string::npos) << none.result.message;
}
