// The save as the running game meets it: the notice a failed save puts up,
// and a save from the runtime with no skin list at all.

#include <gtest/gtest.h>

#include <filesystem>

#include "GraphBuilder.h"
#include "Support.h"
#include "TestSupport.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"
#include "gyrel/view/ball/BallMaterialApplier.h"
#include "gyrel/view/game/GameController.h"
#include "gyrel/view/game/ProgressFormat.h"
#include "gyrel/view/ui/SaveNotice.h"

using gyrel::test::Game;
namespace fs = std::filesystem;

TEST(SaveInGame, AFailedSaveShowsTheNoticeOnceAndAWorkingSaveTakesItAway) {
  Game game;
  game.Start();
  auto& gc = game.Get<gyrel::GameController>();
  auto& notice = game.Get<gyrel::SaveNotice>();
  ASSERT_FALSE(notice.shown());
  EXPECT_FALSE(notice.panel->activeSelf());

  // The save folder goes away under the game (a removed card, a wiped folder): saves fail, for root too.
  fs::remove_all(game.saves.path());
  gc.SaveProgress();
  // The second failure must leave the notice as it is. Only a change between hidden and shown
  // makes an event, so two failures give one.
  gc.SaveProgress();
  EXPECT_TRUE(notice.shown());
  EXPECT_TRUE(notice.panel->activeSelf());
  EXPECT_EQ(notice.text->text(), "Your progress could not be saved: \"No such file or directory\"");
  ASSERT_EQ(game.Events("save_notice").size(), 1u) << "shown once for two failed saves";
  EXPECT_EQ(game.Events("save_notice")[0]["shown"], true);

  // Saving works again as soon as the folder is back, with no restart, and the first good save
  // hides the notice.
  fs::create_directory(game.saves.path());
  gc.SaveProgress();
  EXPECT_FALSE(notice.shown());
  EXPECT_FALSE(notice.panel->activeSelf());
  ASSERT_EQ(game.Events("save_notice").size(), 2u);
  EXPECT_EQ(game.Events("save_notice")[1]["shown"], false);
  EXPECT_TRUE(fs::exists(game.saves.path() + "/gyrelProgress.fern"));
}

TEST(SaveInGame, ALongReasonIsCutShort) {
  Game game;
  game.Start();
  auto& notice = game.Get<gyrel::SaveNotice>();
  // Given straight to the notice, because no disk fault would supply a reason of 200 characters.
  // The cut keeps the first kMaxReasonChars, adds an ellipsis and still closes the quotation mark.
  notice.OnSaveOutcome({false, std::string(200, 'x')});
  const std::string& text = notice.text->text();
  EXPECT_EQ(text, "Your progress could not be saved: \"" + std::string(gyrel::SaveNotice::kMaxReasonChars, 'x') +
                      "\u2026\"");
}

TEST(SaveInGame, ASaveWithNoSkinListStartsWithTheListRebuilt) {
  Game game;
  gyrel::GyrelProgress p;
  p.level = 3;
  p.score = 4000;
  p.soundOn = true;
  // Both options together make a valid file whose skin list is a null record, which reads as an
  // empty list.
  progress_test::GraphOptions nullList;
  nullList.nullList = true;
  nullList.listRecords = false;
  // Written before Start, because the game loads its progress while starting.
  progress_test::WriteBytes(game.saves.path() + "/gyrelProgress.fern", progress_test::BuildGraph(p, nullList));
  game.Start();

  auto& gc = game.Get<gyrel::GameController>();
  EXPECT_EQ(gc.levelNo, 3);
  EXPECT_EQ(gc.score, 4000);
  // Takes the score first and then the level, and asks the game's own skins, so the test holds
  // whatever skins are authored.
  const std::vector<bool> expected = game.Get<gyrel::BallMaterialApplier>().UpdateConditions(4000, 3);
  EXPECT_EQ(gc.unlockedSkins, expected);
  EXPECT_EQ(progress_test::FilesIn(game.saves.path()), std::vector<std::string>{"gyrelProgress.fern"})
      << "read, not kept aside";
  // Reads the file again from disk: the save made during the start must have replaced the null
  // record with the rebuilt list.
  const gyrel::ProgressReadResult saved =
      gyrel::ReadProgress(progress_test::ReadBytes(game.saves.path() + "/gyrelProgress.fern"));
  ASSERT_TRUE(saved.ok) << saved.error;
  EXPECT_EQ(saved.progress.unlockedSkins, expected) << "the start's save writes the list out whole";
  EXPECT_TRUE(game.Events("save_notice").empty());
}
