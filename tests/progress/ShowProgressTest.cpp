// `gyrel --show-progress`: the saved fields as one JSON object, or a clear refusal.

#include <gtest/gtest.h>

#include <sstream>

#include "TestSupport.h"
#include "app/ShowProgress.h"
#include "gyrel/view/game/ProgressFormat.h"

using progress_test::TempFolder;
using progress_test::WriteBytes;

// Runs ShowProgress against real files in a scratch folder, with two string streams in place of
// the terminal. A readable save must return 0, with the JSON on the first stream and nothing on
// the second. A path that cannot be read must return 2, with the first stream left empty and the
// message on the second.
TEST(ShowProgress, PrintsTheFieldsAsOneJsonObject) {
  TempFolder dir;
  WriteBytes(dir / "save", gyrel::WriteProgress(progress_test::SampleProgress()));
  std::ostringstream out, err;
  EXPECT_EQ(gyrel::ShowProgress(dir / "save", out, err), 0);
  EXPECT_EQ(out.str(),
            "{\"level\":25,\"musicOn\":true,\"soundOn\":true,\"score\":123456,\"vibrateOn\":true,"
            "\"currentSelectedSkinIndex\":3,\"currentThemeIndex\":4,"
            "\"unlockedSkins\":[true,true,false,true,false,false],\"themeChanged\":false}\n");
  EXPECT_EQ(err.str(), "");
}

TEST(ShowProgress, UnreadableFileIsOneLineNamingFileAndFaultWithExit2) {
  TempFolder dir;
  WriteBytes(dir / "junk", {'h', 'e', 'l', 'l', 'o'});
  struct Case {
    std::string file;
    std::string fault;
  };
  // Each path fails in its own way: the first names no file, the second opens but is wrong from
  // its first byte, and the third is a folder.
  const std::vector<Case> cases{{dir / "missing", "No such file"},
                                {dir / "junk", "byte 0: not a serialised object graph"},
                                {dir.Path(), "not a regular file"}};
  for (const Case& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(gyrel::ShowProgress(c.file, out, err), 2) << c.file;
    EXPECT_EQ(out.str(), "") << c.file;
    const std::string message = err.str();
    EXPECT_NE(message.find(c.file), std::string::npos) << message;
    EXPECT_NE(message.find(c.fault), std::string::npos) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
  }
}
