// The remote settings against a real HTTP server on 127.0.0.1: served values
// apply, every kind of failed fetch leaves the defaults and still reports
// success, and a slow server never holds up a frame.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

#include "LocalHttpServer.h"
#include "Support.h"
#include "engine/core/MainThreadQueue.h"
#include "gyrel/remoteconfig/FirebaseRemoteConfigHandler.h"
#include "gyrel/view/game/GameController.h"
#include "sdk/analytics/AnalyticsClient.h"
#include "sdk/remoteconfig/RemoteConfigClient.h"

using namespace gyrel;
using gyrel::test::LocalHttpServer;
using namespace std::chrono_literals;

namespace {

RemoteDefaults Defaults() {
  return {{"deathCountBeforeInterstitial", int32_t{3}},
          {"timeBetweenDeathInterstitials", int32_t{30}},
          {"bannerRequestPeriod", 10.0f},
          {"bannerOn", int32_t{1}}};
}

/// Collects the debug log's warnings while it lives.
struct LogCapture {
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64);
  LogCapture() { spdlog::default_logger()->sinks().push_back(sink); }
  ~LogCapture() {
    auto& sinks = spdlog::default_logger()->sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
  }
  bool Has(const std::string& text) const {
    for (const auto& line : sink->last_formatted()) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
};

/// A handler whose continuations go to a queue the test drains, as a frame would.
struct Fetch {
  engine::MainThreadQueue queue;
  FirebaseRemoteConfigHandler handler;
  int successes = 0, failures = 0;

  explicit Fetch(const std::string& url, double timeout = 5) {
    handler.SetMainThread(&queue);
    handler.client().SetOptions({url, timeout});
  }
  void Start() {
    handler.Initialize(Defaults(), [this] { ++successes; }, [this] { ++failures; });
  }
  /// Drains the queue until an outcome has arrived (or 20 s have passed).
  void WaitForOutcome() {
    for (int i = 0; i < 4000 && successes + failures == 0; ++i) {
      queue.Drain();
      std::this_thread::sleep_for(5ms);
    }
  }
};

}  // namespace

TEST(RemoteConfig, ServedValuesApplyOverTheDefaults) {
  LocalHttpServer server({200, R"({"deathCountBeforeInterstitial": 2.9, "timeBetweenDeathInterstitials": 45.5,
                                   "bannerOn": 0, "negative": -2.9, "flag": true, "name": "blue"})"});
  Fetch f(server.url());
  f.Start();
  EXPECT_FALSE(f.handler.IsInitialized()) << "the outcome reaches the game only through the main thread";
  f.WaitForOutcome();
  ASSERT_EQ(f.successes, 1);
  EXPECT_EQ(f.failures, 0);
  EXPECT_TRUE(f.handler.IsInitialized());
  EXPECT_EQ(f.handler.GetAsInt("deathCountBeforeInterstitial"), 2);
  EXPECT_EQ(f.handler.GetAsInt("negative"), -2);
  EXPECT_EQ(f.handler.GetAsLong("negative"), -2);
  EXPECT_FLOAT_EQ(f.handler.GetAsFloat("timeBetweenDeathInterstitials"), 45.5f);
  EXPECT_EQ(f.handler.GetAsInt("bannerOn"), 0);
  EXPECT_TRUE(f.handler.GetAsBool("flag"));
  EXPECT_EQ(f.handler.GetAsString("name"), "blue");
  // A key the server does not send keeps its in-app default.
  EXPECT_FLOAT_EQ(f.handler.GetAsFloat("bannerRequestPeriod"), 10.0f);
  // Each fetch asks the server itself, never a cache.
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_NE(server.requests()[0].find("Cache-Control: no-cache"), std::string::npos);
}

TEST(RemoteConfig, AFailedFetchLeavesTheDefaultsAndStillReportsSuccess) {
  struct Case {
    const char* what;
    LocalHttpServer::Answer answer;
    bool serverDown;
    const char* warning;
  };
  const Case cases[] = {
      {"server down", {}, true, "fetch failed"},
      {"malformed JSON", {200, R"({"bannerOn": 0,)"}, false, "not JSON"},
      {"not an object", {200, "[1, 2]"}, false, "not a JSON object"},
      {"a value that is a list", {200, R"({"bannerOn": [0]})"}, false, "\"bannerOn\""},
      {"server error", {500, R"({"bannerOn": 0})"}, false, "answered 500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    auto server = std::make_unique<LocalHttpServer>(c.answer);
    const std::string url = server->url();
    if (c.serverDown) server.reset();
    Fetch f(url);
    f.Start();
    f.WaitForOutcome();
    EXPECT_EQ(f.successes, 1);
    EXPECT_TRUE(f.handler.IsInitialized());
    EXPECT_EQ(f.handler.GetAsInt("bannerOn"), 1);
    EXPECT_EQ(f.handler.GetAsInt("deathCountBeforeInterstitial"), 3);
    EXPECT_TRUE(log.Has(c.warning)) << "expected a warning naming: " << c.warning;
  }
}

TEST(RemoteConfig, NoServerSetFailsTheFetchAtOnceAndReportsSuccess) {
  Fetch f("");
  f.Start();
  EXPECT_EQ(f.successes, 0);
  f.queue.Drain();
  EXPECT_EQ(f.successes, 1);
  EXPECT_EQ(f.handler.GetAsInt("timeBetweenDeathInterstitials"), 30);
}

TEST(RemoteConfig, UnresolvedDependenciesReportFailureAndRegisterNothing) {
  LogCapture log;
  LocalHttpServer server({200, R"({"bannerOn": 0})"});
  Fetch f(server.url());
  f.handler.client().ForceDependencyStatus(sdk::DependencyStatus::UnavailableOther);
  f.Start();
  f.WaitForOutcome();
  EXPECT_EQ(f.failures, 1);
  EXPECT_EQ(f.successes, 0);
  EXPECT_FALSE(f.handler.IsInitialized());
  EXPECT_TRUE(log.Has("Could not resolve all Firebase dependencies. Firebase Remote Config will not be used."));
  // The defaults were never registered: a read gives the missing key's value.
  EXPECT_EQ(f.handler.GetAsInt("deathCountBeforeInterstitial"), 0);
  EXPECT_TRUE(server.requests().empty());
}

TEST(RemoteConfig, NumbersThatDoNotFitSaturateAndNaNReadsAsZero) {
  LocalHttpServer server({200, R"({"huge": 1e20, "tiny": -1e20, "nan": "NaN", "vast": 1e300, "text": "7.5"})"});
  Fetch f(server.url());
  f.Start();
  f.WaitForOutcome();
  ASSERT_EQ(f.successes, 1);
  EXPECT_EQ(f.handler.GetAsInt("huge"), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(f.handler.GetAsInt("tiny"), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(f.handler.GetAsLong("huge"), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(f.handler.GetAsInt("nan"), 0);
  EXPECT_EQ(f.handler.GetAsLong("nan"), 0);
  EXPECT_EQ(f.handler.GetAsFloat("nan"), 0.0f);
  EXPECT_EQ(f.handler.GetAsFloat("vast"), std::numeric_limits<float>::max());
  EXPECT_EQ(f.handler.GetAsInt("text"), 7);
  // A key nobody knows reads as the missing key's value.
  EXPECT_EQ(f.handler.GetAsInt("unknown"), 0);
  EXPECT_FALSE(f.handler.GetAsBool("unknown"));
  EXPECT_EQ(f.handler.GetAsString("unknown"), "");
}

// A number sent as text reads as the number it holds, saturated as a number
// would be; a text that holds no number leaves the in-app default (3 here),
// never 0, which would show an interstitial at every restart.
TEST(RemoteConfig, TextsReadAsTheirNumberOrLeaveTheDefault) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max(), kMin = std::numeric_limits<int32_t>::min();
  constexpr float kMaxF = std::numeric_limits<float>::max();
  struct Case {
    const char* text;
    int32_t asInt;
    float asFloat;
    int32_t withoutDefault;  // the same text under a key with no in-app default
    bool warned;
  };
  const Case cases[] = {
      {"7.5", 7, 7.5f, 7, false},
      {" 5", 5, 5.0f, 5, false},
      {"5 ", 5, 5.0f, 5, false},
      {"0x10", 16, 16.0f, 16, false},
      {"1e400", kMax, kMaxF, kMax, false},
      {"-1e400", kMin, -kMaxF, kMin, false},
      {"inf", kMax, kMaxF, kMax, false},
      {"nan", 0, 0.0f, 0, false},
      {"1e-400", 0, 0.0f, 0, false},
      {"", 3, 3.0f, 0, true},
      {"5x", 3, 3.0f, 0, true},
      {"ten", 3, 3.0f, 0, true},
      {"--5", 3, 3.0f, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    LogCapture log;
    LocalHttpServer server({200, nlohmann::json{{"deathCountBeforeInterstitial", c.text}, {"noDefault", c.text}}.dump()});
    Fetch f(server.url());
    f.Start();
    f.WaitForOutcome();
    ASSERT_EQ(f.successes, 1);
    EXPECT_EQ(f.handler.GetAsInt("deathCountBeforeInterstitial"), c.asInt);
    EXPECT_EQ(f.handler.GetAsFloat("deathCountBeforeInterstitial"), c.asFloat);
    EXPECT_EQ(f.handler.GetAsInt("noDefault"), c.withoutDefault);
    EXPECT_EQ(log.Has("\"deathCountBeforeInterstitial\" is"), c.warned);
  }
}

// Through the real game: the settings file names the server; the frames go
// on while the server holds its answer back, the fetch gives up at its
// timeout, and the game then gets its success with the defaults.
TEST(RemoteConfig, ASlowServerHitsTheTimeoutWhileFramesRun) {
  LocalHttpServer server({200, R"({"deathCountBeforeInterstitial": 7})", 60s});
  test::Game game(1, [&](const test::ContentCopy& c) {
    c.Edit("settings.json", [&](nlohmann::json& j) { j["remoteConfig"] = {{"url", server.url()}, {"timeoutSeconds", 2}}; });
  });
  // (The timeout leaves room for a start slowed down by a loaded machine or a
  // sanitizer: the first frame must come well before it.)
  game.Start(1);
  auto successes = [&] { return game.Events("signal").size() > 1; };
  EXPECT_FALSE(successes()) << "the success came before the slow server could answer";
  int frames = 1;
  while (!successes() && frames < 100000) {
    game.Frames(1);
    ++frames;
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_TRUE(successes());
  EXPECT_GT(frames, 10) << "the frames did not go on while the server held its answer";
  EXPECT_EQ(server.answered(), 0) << "the game waited for the slow server";
  EXPECT_EQ(game.Get<GameController>().deathCountBeforeInterstitial, 3);
}

TEST(RemoteConfig, ServedValuesReachTheGameController) {
  LocalHttpServer server({200, R"({"deathCountBeforeInterstitial": 2.9, "timeBetweenDeathInterstitials": 45.5})"});
  test::Game game(1, [&](const test::ContentCopy& c) {
    c.Edit("settings.json", [&](nlohmann::json& j) { j["remoteConfig"]["url"] = server.url(); });
  });
  game.Start(1);
  for (int i = 0; i < 4000 && game.Events("remote_settings_applied").empty(); ++i) {
    game.Frames(1);
    std::this_thread::sleep_for(2ms);
  }
  ASSERT_EQ(game.Events("remote_settings_applied").size(), 1u);
  auto& gc = game.Get<GameController>();
  EXPECT_EQ(gc.deathCountBeforeInterstitial, 2);
  EXPECT_FLOAT_EQ(gc.timeBetweenDeathInterstitials, 45.5f);
}

// A server that takes a request and holds its answer back must not hold the
// game's quit for the whole timeout (up to two minutes): the remote settings'
// fetch and an analytics batch on their way are given up when their client
// goes, and the batch's events stay queued for the next run.
TEST(SlowServers, AClientGoingAwayGivesUpItsRequestAtOnceAndLosesNoEvent) {
  using Clock = std::chrono::steady_clock;
  const auto secondsSince = [](Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); };
  {
    LocalHttpServer server({200, R"({"bannerOn": 0})", 60s});
    auto client = std::make_unique<sdk::RemoteConfigClient>(sdk::RemoteConfigClient::Options{server.url(), 60});
    client->FetchAsync(0, nullptr);
    for (int i = 0; i < 500 && server.requests().empty(); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(server.requests().size(), 1u);
    const auto start = Clock::now();
    client.reset();
    EXPECT_LT(secondsSince(start), 10.0) << "the remote settings' client waited for the held answer";
  }
  {
    gyrel::test::TempDir saves;
    LocalHttpServer server({200, "{}", 60s});
    const sdk::AnalyticsClient::Options options{server.url(), 20, 1000, 60};
    auto client = std::make_unique<sdk::AnalyticsClient>(saves.path(), options);
    client->SetAnalyticsCollectionEnabled(true);
    client->LogEvent("level_completed");
    for (int i = 0; i < 500 && server.requests().empty(); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(server.requests().size(), 1u);
    const auto start = Clock::now();
    client.reset();
    EXPECT_LT(secondsSince(start), 10.0) << "the analytics client waited for the held answer";
    EXPECT_EQ(sdk::AnalyticsClient(saves.path(), {}).queued(), 1u) << "the batch given up stays queued";
  }
}
