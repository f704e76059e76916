// The game as `cmake --install` lays it out: program, content, icons, menu
// entry and software-centre description in the usual places, and a program
// that plays from there without the repository.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <set>

#include "ShellRun.h"
#include "Support.h"

using gyrel::test::Outcome;
using gyrel::test::Shell;
using gyrel::test::TempDir;
namespace fs = std::filesystem;

namespace {

bool HaveTool(const std::string& name) { return Shell("command -v " + name).code == 0; }

// The width and height a PNG file's header gives, or {0, 0}.
std::pair<int, int> PngSize(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::array<unsigned char, 24> head{};
  in.read(reinterpret_cast<char*>(head.data()), head.size());
  const std::array<unsigned char, 8> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (!in || !std::equal(signature.begin(), signature.end(), head.begin())) return {0, 0};
  const auto be32 = [&](int at) { return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3]; };
  return {be32(16), be32(20)};
}

// One install of this build into a temporary prefix, shared by the tests.
class InstalledGame : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    _prefix = new TempDir;
    const Outcome r = Shell(std::string(GYREL_CMAKE) + " --install " + GYREL_BINARY_DIR + " --prefix " + prefix());
    ASSERT_EQ(r.code, 0) << r.out;
  }
  static void TearDownTestSuite() {
    delete _prefix;
    _prefix = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(fs::exists(prefix() + "/bin/gyrel")) << "not installed"; }

  static std::string prefix() { return _prefix->path(); }
  static std::string content() { return prefix() + "/share/gyrel/data"; }
  // Runs the installed program from a folder that is not the repository.
  static Outcome Run(const std::string& args) {
    return Shell("cd " + fs::temp_directory_path().string() + " && " + prefix() + "/bin/gyrel " + args);
  }

 private:
  static TempDir* _prefix;
};

TempDir* InstalledGame::_prefix = nullptr;

TEST_F(InstalledGame, PutsEveryFileWhereADesktopLooksForIt) {
  for (const char* file : {"/share/applications/org.gyrel.Gyrel.desktop",
                           "/share/metainfo/org.gyrel.Gyrel.metainfo.xml"}) {
    EXPECT_TRUE(fs::is_regular_file(prefix() + file)) << file;
  }
  for (int size : {48, 64, 128, 256}) {
    const std::string s = std::to_string(size);
    const fs::path icon = prefix() + "/share/icons/hicolor/" + s + "x" + s + "/apps/org.gyrel.Gyrel.png";
    EXPECT_EQ(PngSize(icon), std::make_pair(size, size)) << icon;
  }
  // All the authored content and nothing else.
  std::set<std::string> authored, installed;
  for (const auto& e : fs::directory_iterator(fs::path(GYREL_SOURCE_DIR) / "data")) {
    authored.insert(e.path().filename());
  }
  for (const auto& e : fs::directory_iterator(content())) installed.insert(e.path().filename());
  EXPECT_EQ(installed, authored);
}

TEST_F(InstalledGame, PlaysFromItsOwnContentWithoutTheRepository) {
  const Outcome help = Run("--help");
  ASSERT_EQ(help.code, 0) << help.out;
  EXPECT_NE(help.out.find("(default: " + content() + ")"), std::string::npos) << help.out;
  EXPECT_EQ(help.out.find(GYREL_SOURCE_DIR), std::string::npos) << help.out;

  TempDir saves;
  const std::string trace = saves.path() + "/trace.jsonl";
  const Outcome run = Run("--headless --frames 60 --seed 1 --save-dir " + saves.path() + "/fresh --trace " + trace);
  ASSERT_EQ(run.code, 0) << run.out;
  std::ifstream in(trace);
  std::set<std::string> events;
  long frames = 0;
  for (std::string line; std::getline(in, line);) {
    const auto e = nlohmann::json::parse(line);
    events.insert(e["event"]);
    if (e["event"] == "quit") frames = e["frames"];
  }
  EXPECT_TRUE(events.count("tower_assembled")) << "the tower is built";
  EXPECT_EQ(frames, 60);

  // A fault put into the installed content alone is what the program meets,
  // so it reads the installed copy, not the repository's data/.
  const std::string levels = content() + "/levels.json";
  const fs::path kept = saves.path() + "/levels.json";
  fs::copy_file(levels, kept);
  std::ofstream(levels) << "{ \"levels\": [] }";
  const Outcome broken = Run("--headless --frames 5 --save-dir " + saves.path() + "/other");
  fs::copy_file(kept, levels, fs::copy_options::overwrite_existing);
  EXPECT_EQ(broken.code, 2) << broken.out;
  EXPECT_NE(broken.out.find(levels), std::string::npos) << broken.out;
}

TEST_F(InstalledGame, MenuEntryAndDescriptionPassTheirValidators) {
  if (!HaveTool("desktop-file-validate") || !HaveTool("appstreamcli")) {
    GTEST_SKIP() << "desktop-file-validate or appstreamcli missing (scripts/setup installs them)";
  }
  const Outcome desktop = Shell("desktop-file-validate " + prefix() + "/share/applications/org.gyrel.Gyrel.desktop");
  EXPECT_EQ(desktop.code, 0) << desktop.out;
  EXPECT_EQ(desktop.out, "") << "no hints either";
  // The description alone, warnings counting as failures, then the whole tree
  // (the description with its menu entry and icons).
  const Outcome metainfo =
      Shell("appstreamcli validate --no-net --strict " + prefix() + "/share/metainfo/org.gyrel.Gyrel.metainfo.xml");
  EXPECT_EQ(metainfo.code, 0) << metainfo.out;
  const Outcome tree = Shell("appstreamcli validate-tree --no-net " + prefix());
  EXPECT_EQ(tree.code, 0) << tree.out;
}

}  // namespace
