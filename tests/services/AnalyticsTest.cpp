// Analytics and the crash-report kit's breadcrumbs: what reaches the files
// in the save folder, the gate of Init, and the offline queue's bound and
// its life across a restart.
#include <gtest/gtest.h>

#include <fstream>

#include "LocalHttpServer.h"
#include "Support.h"
#include "engine/app/Application.h"
#include "gyrel/service/firebase/FirebaseService.h"
#include "gyrel/view/game/GameController.h"
#include "sdk/analytics/AnalyticsClient.h"

using namespace gyrel;
using gyrel::test::LocalHttpServer;
using gyrel::test::TempDir;

namespace {

// Drives the analytics code through its public calls and judges it by the JSON lines it leaves in
// a temporary save folder, which Lines parses and Names reduces to event names in file order. The
// first two tests go through FirebaseService and depend on the process-wide Application state, so
// they set the folder before creating the service. The last uses AnalyticsClient directly and
// recreates it on the same folder to stand for a restart.
std::vector<nlohmann::json> Lines(const std::string& path) {
  std::vector<nlohmann::json> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line));
  return out;
}

std::vector<std::string> Names(const std::vector<nlohmann::json>& events) {
  std::vector<std::string> out;
  for (const auto& e : events) out.push_back(e["name"]);
  return out;
}

}  // namespace

TEST(Analytics, EventsBeforeInitAreDroppedAndAfterItKeptInTheSaveFolder) {
  TempDir saves;
  engine::Application::Reset();
  engine::Application::SetPersistentDataPath(saves.path());
  FirebaseService analytics;
  analytics.LogEvent("levelpassed_1", {});
  analytics.Init();
  analytics.LogEvent("levelpassed_2", {});
  analytics.LogEvent("skin", {{"colour", "red"}});
  const auto lines = Lines(saves.path() + "/analytics.jsonl");
  ASSERT_EQ(Names(lines), (std::vector<std::string>{"levelpassed_2", "skin"}));
  EXPECT_FALSE(lines[0].contains("parameters")) << "an empty list goes out without parameters";
  EXPECT_EQ(lines[1]["parameters"]["colour"], "red");
  // Nothing is queued for sending without a collection address.
  EXPECT_EQ(analytics.client()->queued(), 0u);
}

TEST(Analytics, InTheEditorEachEventIsOnlyADebugLine) {
  TempDir saves;
  engine::Application::Reset();
  engine::Application::SetPersistentDataPath(saves.path());
  engine::Application::SetIsEditor(true);
  FirebaseService analytics;
  analytics.Init();
  analytics.LogEvent("levelpassed_3", {});
  engine::Application::SetIsEditor(false);
  // Lines gives an empty list for a file that does not exist as well as for an empty one, so this
  // holds whether or not the log was created.
  EXPECT_TRUE(Lines(saves.path() + "/analytics.jsonl").empty());
}

TEST(Analytics, TheOfflineQueueIsBoundedAndSurvivesARestart) {
  TempDir saves;
  // The server lives only long enough to obtain a real port; once it is destroyed nothing listens
  // there, so the sends to downUrl fail.
  auto down = std::make_unique<LocalHttpServer>(LocalHttpServer::Answer{});
  const std::string downUrl = down->url();
  down.reset();
  sdk::AnalyticsClient::Options options{downUrl, 3, 5, 5};
  {
    sdk::AnalyticsClient client(saves.path(), options);
    client.SetAnalyticsCollectionEnabled(true);
    for (int i = 0; i < 8; ++i) {
      client.LogEvent("e" + std::to_string(i));
      client.WaitForSend();
    }
    // Eight events were logged and five remain, so the three oldest, e0 to e2, were pushed out;
    // the names checked at the end confirm it.
    EXPECT_EQ(client.queued(), 5u) << "the queue keeps at most its bound";
  }
  // Every event is still in the local log, sent or not.
  EXPECT_EQ(Lines(saves.path() + "/analytics.jsonl").size(), 8u);

  // The next run, with the server up: the kept events go out in batches.
  LocalHttpServer server({200, "{}"});
  options.url = server.url();
  sdk::AnalyticsClient client(saves.path(), options);
  // Checked before collection is enabled, so the count can only come from what the earlier client
  // left in the folder.
  EXPECT_EQ(client.queued(), 5u) << "the queue was not kept across the restart";
  client.SetAnalyticsCollectionEnabled(true);
  // Five events at no more than three a request need at least two sends. The limit of ten rounds
  // makes a queue that never drains fail the test instead of hanging it.
  for (int i = 0; i < 10 && client.queued() > 0; ++i) {
    client.WaitForSend();
    client.SendPending();
  }
  client.WaitForSend();
  EXPECT_EQ(client.queued(), 0u);
  std::vector<std::string> sent;
  for (const std::string& request : server.requests()) {
    const auto body = nlohmann::json::parse(request.substr(request.find("\r\n\r\n") + 4));
    EXPECT_LE(body["events"].size(), 3u);
    for (const auto& e : body["events"]) sent.push_back(e["name"]);
  }
  EXPECT_EQ(sent, (std::vector<std::string>{"e3", "e4", "e5", "e6", "e7"}));
  EXPECT_TRUE(Lines(saves.path() + "/analytics-queue.jsonl").empty());
}
