// The settings files: the shipped one, the player's and --settings, each
// over the one before; a bad file is refused with its place; the privacy
// page is the game's own and opens offline.
#include <gtest/gtest.h>

#include <fstream>

#include "Support.h"
#include "engine/content/ContentError.h"
#include "gyrel/view/game/GameController.h"

using namespace gyrel;
namespace fs = std::filesystem;

namespace {

// Writes the file in one statement: the stream is a temporary, so it is flushed and closed before
// the path is returned and the file can be read at once. An existing file is overwritten. Folders
// in `name` must already exist, since none are created here.
std::string Write(const test::TempDir& dir, const std::string& name, const std::string& text) {
  const std::string path = dir.path() + "/" + name;
  std::ofstream(path) << text;
  return path;
}

/// Loads the content with extra settings files, as the program does, and
/// hands back what `read` takes from it.
template <class Read>
auto Loaded(const test::ContentCopy& content, const std::vector<std::string>& extra, Read read) {
  // Declared before the session so that it is destroyed after it: the save folder outlives
  // whatever uses it.
  test::TempDir saves;
  app::SessionConfig config;
  config.contentDir = content.dir();
  config.saveFolder = saves.path();
  config.settingsFiles = extra;
  app::GameSession session(config);
  // A refused settings file throws from here, through Loaded and Load, up to the test.
  session.Load();
  // The session ends with this call, so `read` has to hand back a copy. The plain `auto` return
  // type makes one even from a reference.
  return read(session.content());
}

GameSettings Load(const test::ContentCopy& content, const std::vector<std::string>& extra) {
  return Loaded(content, extra, [](const auto& c) { return c.settings; });
}

/// The test devices the ad service's requests carry, after the same loading.
std::vector<std::string> AdTestDevices(const test::ContentCopy& content, const std::vector<std::string>& extra) {
  return Loaded(content, extra, [](const auto& c) { return c.admob.testDevices; });
}

struct RunResult {
  int code;
  std::string err;
};

// Runs the built program through the shell for two frames without a window. XDG_CONFIG_HOME points
// into `dir`, so the settings of whoever runs the tests never take part, and saves land in `dir`
// too. The shell splits `args` into words, so an empty string adds no argument.
RunResult RunGame(const std::string& args, const test::TempDir& dir) {
  const std::string err = dir.path() + "/stderr.txt";
  const std::string cmd = "XDG_CONFIG_HOME=" + dir.path() + "/config " GYREL_EXE " --headless --frames 2 --save-dir " +
                          dir.path() + " " + args + " >/dev/null 2>" + err;
  const int status = std::system(cmd.c_str());
  std::ifstream in(err);
  // A run that did not exit normally gives -1, which no real exit status (0 to 255) can equal, so
  // it never passes for a 0 or a 2.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(std::istreambuf_iterator<char>(in), {})};
}

}  // namespace

TEST(Settings, EachFileReplacesOnlyTheKeysItGives) {
  test::ContentCopy content;
  test::TempDir dir;
  const std::string player = Write(dir, "player.json", R"({"push": {"appId": "player-push"},
      "remoteConfig": {"url": "https://settings.invalid/a.json"}})");
  // Overlaps the player's file in remoteConfig.url alone. That one key shows which file wins, and
  // the others show what is left standing.
  const std::string deploy = Write(dir, "deploy.json", R"({"remoteConfig": {"url": "http://127.0.0.1:9/b.json"},
      "ads": {"android": {"bannerId": "deploy-banner"}, "testDevices": ["phone-1"]}})");
  // The baseline for keys neither extra file gives. Comparing with it, not with literals, lets the
  // shipped values change without breaking the test.
  const GameSettings shipped = Load(content, {});
  EXPECT_EQ(shipped.remoteConfigUrl, "");
  EXPECT_EQ(shipped.analyticsUrl, "");
  // Order decides: the later file's b.json replaces a.json, while push.appId stays "player-push"
  // because the later file has no push section.
  const GameSettings s = Load(content, {player, deploy});
  EXPECT_EQ(s.pushAppId, "player-push");
  EXPECT_EQ(s.remoteConfigUrl, "http://127.0.0.1:9/b.json");
  EXPECT_EQ(s.remoteConfigTimeoutSeconds, shipped.remoteConfigTimeoutSeconds);
  EXPECT_EQ(s.androidAds.bannerId, "deploy-banner");
  // Sections merge key by key, at depth too: giving ads.android.bannerId must not wipe the appId
  // beside it.
  EXPECT_EQ(s.androidAds.appId, shipped.androidAds.appId);
  EXPECT_EQ(s.testDeviceIds, std::vector<std::string>{"phone-1"});
  // The ad requests carry the settings' test devices, not a list of their own.
  EXPECT_EQ(AdTestDevices(content, {}), shipped.testDeviceIds);
  EXPECT_EQ(AdTestDevices(content, {player, deploy}), std::vector<std::string>{"phone-1"});
  EXPECT_EQ(s.privacyUrl, shipped.privacyUrl);
}

TEST(Settings, ABadFileIsRefusedNamingItsPlace) {
  struct Case {
    const char* text;
    const char* place;
    const char* fault;
  };
  // The place is a path of keys into the JSON, with an index for list items, as in
  // /ads/testDevices/0. It is empty for the first case, whose text breaks off after a comma, so
  // there is no parsed value to point at. The second case differs from the real key only in its
  // small c.
  const Case cases[] = {
      {R"({"remoteConfig": {"url": "https://x/"},)", "", "not valid JSON"},
      {R"({"remoteconfig": {}})", "/remoteconfig", "unknown key"},
      {R"({"remoteConfig": {"url": 7}})", "/remoteConfig/url", "expected a string"},
      {R"({"analytics": {"url": "file:///etc/passwd"}})", "/analytics/url", "http"},
      {R"({"remoteConfig": {"timeoutSeconds": 0}})", "/remoteConfig/timeoutSeconds", "above 0"},
      {R"({"privacyUrl": "../../etc/passwd"})", "/privacyUrl", "privacy page"},
      {R"({"privacyUrl": "missing.htm"})", "/privacyUrl", "not in the content folder"},
      {R"({"ads": {"testDevices": [1]}})", "/ads/testDevices/0", "device id"},
  };
  test::ContentCopy content;
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string file = Write(dir, "bad.json", c.text);
    try {
      // Only a ContentError counts as a refusal: a normal return reaches the failure below, and
      // another exception type escapes and fails the test.
      Load(content, {file});
      ADD_FAILURE() << "the file was taken";
    } catch (const engine::ContentError& e) {
      EXPECT_EQ(e.file(), file);
      EXPECT_EQ(e.place(), c.place);
      // Looks for a fragment, so the rest of the message can be reworded freely.
      EXPECT_NE(e.fault().find(c.fault), std::string::npos) << e.fault();
    }
  }
}

TEST(Settings, TheProgramReadsThePlayersFileAndRefusesABadOneWithExitTwo) {
  test::TempDir dir;
  // Write creates no folders, so the one the program looks in has to be made first.
  fs::create_directories(dir.path() + "/config/gyrel");
  Write(dir, "config/gyrel/settings.json", R"({"analytics": {"url": "ftp://x"}})");
  RunResult r = RunGame("", dir);
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find(dir.path() + "/config/gyrel/settings.json"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("/analytics/url"), std::string::npos) << r.err;

  // --settings comes last: a bad one is named, a good one plays.
  fs::remove(dir.path() + "/config/gyrel/settings.json");
  // The player's bad file is gone by now. Left in place, it could cause the exit code 2 by itself
  // and hide whether --settings was read.
  const std::string bad = Write(dir, "bad.json", R"({"push": {"appId": false}})");
  r = RunGame("--settings " + bad, dir);
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find(bad), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("/push/appId"), std::string::npos) << r.err;
  const std::string good = Write(dir, "good.json", R"({"push": {"appId": "deploy"}})");
  EXPECT_EQ(RunGame("--settings " + good, dir).code, 0);
  EXPECT_NE(RunGame("--settings " + dir.path() + "/none.json", dir).code, 0);
}

TEST(Settings, ThePrivacyControlOpensTheGamesOwnPage) {
  test::Game game;
  std::vector<std::string> opened;
  game.Start(2);
  // Records the address in place of the hook that would open it, so the test starts no browser.
  engine::Application::SetHooks({[&](const std::string& url) {
    opened.push_back(url);
    return true;
  }});
  game.Get<GameController>().GoToPrivacy();
  ASSERT_EQ(opened.size(), 1u);
  const std::string prefix = "file://";
  // rfind from position 0 matches only at the start. It is an ASSERT because the substr below
  // relies on the prefix being there.
  ASSERT_EQ(opened[0].rfind(prefix, 0), 0u) << opened[0];
  const std::string page = opened[0].substr(prefix.size());
  // Compared as paths, element by element, so a doubled slash makes no difference.
  EXPECT_EQ(fs::path(page), fs::path(game.content.dir()) / "privacy_policy.htm");
  std::ifstream in(page);
  const std::string html(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(html.find("What the game sends"), std::string::npos);
  EXPECT_NE(html.find("analytics.jsonl"), std::string::npos);
}
