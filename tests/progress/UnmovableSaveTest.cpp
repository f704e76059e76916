// A save that can be neither read nor moved aside is never overwritten.
#include <gtest/gtest.h>

#include <map>

#include "engine/io/FileSystem.h"
#include "gyrel/view/game/ProgressStore.h"

namespace {

// Files in memory; moving a file aside always fails (a read-only folder, say).
class StuckFiles final : public engine::FileSystem {
 public:
  std::map<std::string, std::vector<std::uint8_t>> files;
  engine::FileReadResult ReadFile(const std::string& path, std::size_t) override {
    auto it = files.find(path);
    if (it == files.end()) return {{engine::FileStatus::NotFound, path + ": not found", "not found"}, {}};
    return {{}, it->second};
  }
  engine::FileResult WriteFileAtomic(const std::string& path, std::span<const std::uint8_t> bytes) override {
    files[path].assign(bytes.begin(), bytes.end());
    return {};
  }
  engine::FileResult CheckFileKind(const std::string&) override { return {}; }
  bool Exists(const std::string& path) override { return files.count(path) != 0; }
  engine::FileResult MoveAside(const std::string& path, std::string&) override {
    return {engine::FileStatus::Failed, path + ": cannot rename: read-only folder", "read-only folder"};
  }
  engine::FileResult CreateFolders(const std::string&) override { return {}; }
};

}  // namespace

TEST(UnmovableSave, AnUnreadableFileThatCannotBeKeptAsideIsNotOverwritten) {
  StuckFiles fs;
  gyrel::ProgressStore store(fs, "/saves");
  const std::vector<std::uint8_t> garbage{'n', 'o', 't', ' ', 'a', ' ', 's', 'a', 'v', 'e'};
  fs.files[store.Path()] = garbage;
  EXPECT_FALSE(store.Load().has_value()) << "the first-run path runs";
  gyrel::GyrelProgress fresh;
  EXPECT_FALSE(store.Save(fresh)) << "the save is refused";
  EXPECT_EQ(fs.files[store.Path()], garbage) << "the player's bytes are untouched";

  // Once the file is gone (or readable), saving works again after the next load.
  fs.files.erase(store.Path());
  EXPECT_FALSE(store.Load().has_value());
  EXPECT_TRUE(store.Save(fresh));
  EXPECT_TRUE(store.Load().has_value());
}
