/*
 * Plays the start menu and its shop by pressing buttons by name, then compares labels, stored
 * keys, ads and the active scene with what the press should have done. A test sets up the store
 * first and opens "Start" afterwards, so that the menu meets those values as it comes up. A press
 * on a locked shop entry leaves a rewarded video pending, and the test must end that video itself
 * to decide whether the item is unlocked. Values are read back from the store as well as from the
 * screen, since the choice has to outlive the scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"
#include "hub/config.h"
#include "tests/skyhoop/skyhoop_fixture.h"

namespace skyhoop {
namespace {

using test::CountingSettings;
using test::FreshProcess;
using test::SkyhoopProcess;

// The shop entry of a kind's list, by index.
engine::Object& entry(std::vector<engine::Ref<engine::Object>>& list, std::size_t index) {
  // An index past the end throws here instead of reading outside the list. The reference belongs
  // to the opened menu and must not be kept once another scene is loaded.
  return *list.at(index).get();
}
// "SEC" is the text of an unlocked entry; the tests take a different text to mean that the entry
// is still locked.
std::string stateOf(engine::Object& item) {
  return item.getInChildren<engine::Label>(true)->text;
}
// The selected entry is recognised by its button being switched off, so exactly one entry of a
// kind should answer true.
bool inUse(engine::Object& item) {
  return !item.get<engine::Button>()->interactable;
}

// The menu with the shop open.
UIController& openShop(SkyhoopProcess& p) {
  p.open("Start");
  // EXPECT and not ASSERT: an ASSERT leaves the function with a plain return, which does not
  // compile in one that returns a reference. On a fresh install the pop-up is still up when this
  // returns, and the caller closes it where that matters.
  EXPECT_TRUE(p.harness.press("ShopButton"));
  return *p.menu();
}

TEST(MenuTest, AFreshInstallStoresTheDefaultsAndShowsThemInTheShop) {
  FreshProcess f;
  SkyhoopProcess& p = f.p;
  UIController& menu = openShop(p);
  EXPECT_EQ(p.labelOn("NicknameText"), "PLAYER");
  EXPECT_EQ(p.labelOn("HighscoreText"), "0");
  EXPECT_TRUE(p.shown("PopUpMenu"));
  // Skins and wings are numbered from 0, maps and accessories from 1. The first entry of the map
  // list is therefore WatchedAdMap1, while the first wing is WatchedAdWing0.
  for (const char* key : {"WatchedAdMap1", "WatchedAdWing0", "WatchedAdAccesory1", "WatchedAdCharacter0",
                          "WatchedAdCharacter1", "WatchedAdCharacter2", "firstOpen"})
    EXPECT_EQ(f.store.getInt(key), 1) << key;
  EXPECT_EQ(f.store.getInt("Map"), 1);
  EXPECT_EQ(f.store.getInt("Accesories"), 1);

  // Three skins start unlocked (0, 1 and 2) but only skin 0 is in use, so the two states are
  // checked apart.
  for (std::size_t i = 0; i < menu.characterButtons.size(); ++i) {
    engine::Object& skin = entry(menu.characterButtons, i);
    EXPECT_EQ(stateOf(skin) == "SEC", i <= 2) << "skin " << i;
    EXPECT_EQ(inUse(skin), i == 0) << "skin " << i;
  }
  // The kinds that start with just their first entry unlocked, which is also the one in use; the
  // name serves the failure messages.
  struct Free {
    std::vector<engine::Ref<engine::Object>>* list;
    const char* kind;
  };
  for (const Free& kind : {Free{&menu.wingButtons, "wing"}, Free{&menu.accesoriesButtons, "accessory"},
                           Free{&menu.mapButtons, "map"}}) {
    for (std::size_t i = 0; i < kind.list->size(); ++i) {
      EXPECT_EQ(stateOf(entry(*kind.list, i)) == "SEC", i == 0) << kind.kind << " " << i;
      EXPECT_EQ(inUse(entry(*kind.list, i)), i == 0) << kind.kind << " " << i;
    }
  }
  // Slot 12 of the skins' panel is wing 0, slot 0 of the accessories accessory 1.
  EXPECT_EQ(menu.wingButtons[0]->parent()->siblingIndex(), UIController::kFirstWingSlot);
  EXPECT_EQ(menu.accesoriesButtons[0]->parent()->siblingIndex(), 0);

  // The second opening uses the same store, where firstOpen is 1 by now.
  ASSERT_TRUE(p.harness.press("PopUpCloseButton"));
  p.open("Start");
  EXPECT_FALSE(p.shown("PopUpMenu")) << "the pop-up shows once";
}

// TOPLAR and KANATLAR open pages of their own: each shows its kind's entries, titled, and only those;
// a wing pressed on its page is still numbered from its slot after the skins'.
TEST(MenuTest, TheSkinsAndTheWingsTabsEachOpenTheirOwnPage) {
  FreshProcess f;
  SkyhoopProcess& p = f.p;
  UIController& menu = openShop(p);
  ASSERT_TRUE(p.harness.press("PopUpCloseButton"));
  // Looks at the whole chain of parents: an entry hidden because its slot or panel is off counts
  // as not shown, even if its own flag is still on.
  auto shownCount = [](const std::vector<engine::Ref<engine::Object>>& list) {
    return std::count_if(list.begin(), list.end(), [](const auto& e) { return e->activeInHierarchy(); });
  };
  struct Page {
    const char* tab;
    const char* title;
    std::size_t skins, wings;
  };
  // The wings come twice, before and after the skins, so a page that hides the other kind's
  // entries must also bring them back on the next visit.
  for (const Page& page : {Page{"WingsTab", "KANATLAR", 0, menu.wingButtons.size()},
                           Page{"SkinsTab", "TOPLAR", menu.characterButtons.size(), 0},
                           Page{"WingsTab", "KANATLAR", 0, menu.wingButtons.size()}}) {
    ASSERT_TRUE(p.harness.press(page.tab)) << page.tab;
    EXPECT_EQ(menu.skinsPanelTitle->text, page.title);
    EXPECT_EQ(static_cast<std::size_t>(shownCount(menu.characterButtons)), page.skins) << page.tab;
    EXPECT_EQ(static_cast<std::size_t>(shownCount(menu.wingButtons)), page.wings) << page.tab;
    ASSERT_TRUE(p.harness.press("ShopBackButton"));
  }
  ASSERT_TRUE(p.harness.press("WingsTab"));
  // Wing 2 sits in slot 14 of the panel it shares with the skins: 14 less the 12 slots before the
  // first wing gives 2. Only wing 0 starts unlocked, so this press asks for a video and records
  // the number in rewardedJ.
  ASSERT_TRUE(entry(menu.wingButtons, 2).get<engine::Button>()->click());
  EXPECT_EQ(menu.rewardedJ, 2) << "wing 2, not skin 14";
}

TEST(MenuTest, AnUnlockedItemIsSelectedAtOnceALockedOneOnlyAfterItsVideo) {
  FreshProcess f;
  SkyhoopProcess& p = f.p;
  UIController& menu = openShop(p);
  ASSERT_TRUE(p.harness.press("SkinsTab"));
  // Skin 2 is among the three unlocked from the start, so the choice is stored with no video on
  // screen.
  ASSERT_TRUE(entry(menu.characterButtons, 2).get<engine::Button>()->click());
  EXPECT_EQ(f.store.getInt("Skin"), 2);
  EXPECT_EQ(p.ads.rewardedOnScreen(), 0u);
  EXPECT_TRUE(inUse(entry(menu.characterButtons, 2)));
  EXPECT_FALSE(inUse(entry(menu.characterButtons, 0)));

  // Skin 7 is locked. The press only remembers its number in rewardedJ; the stored skin stays 2
  // until a video has been watched to its end.
  engine::Object& locked = entry(menu.characterButtons, 7);
  ASSERT_TRUE(locked.get<engine::Button>()->click());
  EXPECT_EQ(f.store.getInt("Skin"), 2) << "not selected before the video";
  EXPECT_EQ(menu.rewardedJ, 7);
  ASSERT_TRUE(p.ads.endRewarded(platform::AdOutcome::ClosedEarly));
  p.harness.frames(1);
  EXPECT_EQ(f.store.getInt("WatchedAdCharacter7"), 0);

  // The abandoned video leaves the entry locked but still pressable, so the same button can ask
  // for another one.
  ASSERT_TRUE(locked.get<engine::Button>()->click());
  ASSERT_TRUE(p.ads.endRewarded(platform::AdOutcome::Finished));
  p.harness.frames(1);
  EXPECT_EQ(f.store.getInt("WatchedAdCharacter7"), 1);
  EXPECT_EQ(f.store.getInt("Skin"), 7);
  EXPECT_EQ(stateOf(locked), "SEC");
  EXPECT_TRUE(inUse(locked));
  EXPECT_FALSE(inUse(entry(menu.characterButtons, 2)));

  // A map, unlocked: selecting it picks the round scene.
  ASSERT_TRUE(p.harness.press("ShopBackButton"));
  ASSERT_TRUE(p.harness.press("MapsTab"));
  ASSERT_TRUE(entry(menu.mapButtons, 2).get<engine::Button>()->click());
  ASSERT_TRUE(p.ads.endRewarded(platform::AdOutcome::Finished));
  p.harness.frames(1);
  // Entry 2 of the list is map 3, because maps count from 1. The same 3 then names the scene that
  // the play button loads.
  EXPECT_EQ(f.store.getInt("Map"), 3);
  EXPECT_EQ(menu.activeScene, 3);
  ASSERT_TRUE(p.harness.press("PlayButton"));
  p.harness.frames(1);
  EXPECT_EQ(p.runtime.activeSceneName(), "Map3");
}

// The configuration of a developer's build: the keyboard shortcuts are on.
void withDeveloperKeys(SkyhoopProcess& p) {
  // The runtime is given a shared copy, so changing this local object afterwards would have no
  // effect. Call it before opening the menu, so that the setting is in place whenever the menu
  // reads it.
  hub::Config config;
  config.developerKeys = true;
  p.runtime.provide(std::make_shared<hub::Config>(config));
}

TEST(MenuTest, DeveloperKeysDoNothingInAPlayersConfiguration) {
  FreshProcess f;
  SkyhoopProcess& p = f.p;
  UIController& menu = openShop(p);
  ASSERT_TRUE(p.harness.press("SkinsTab"));
  // Leaves a locked skin's number, 9, in rewardedJ. Without it the shortcuts would have no pending
  // item to unlock and the test could pass for the wrong reason.
  ASSERT_TRUE(entry(menu.characterButtons, 9).get<engine::Button>()->click());
  ASSERT_TRUE(p.ads.endRewarded(platform::AdOutcome::ClosedEarly));
  for (engine::Key key : {engine::Key::T, engine::Key::Y, engine::Key::U, engine::Key::I})
    p.harness.pressKey(key);
  // Asks whether the key exists at all, since a stored 0 would also be a write the shortcuts must
  // not make.
  for (const char* key : {"WatchedAdCharacter9", "WatchedAdMap9", "WatchedAdAccesory9", "WatchedAdWing9"})
    EXPECT_FALSE(f.store.hasKey(key)) << key;
  EXPECT_EQ(f.store.getInt("Skin"), 0);
}

TEST(MenuTest, EachDeveloperKeyUnlocksOnlyANumberOfItsOwnKind) {
  FreshProcess f;
  SkyhoopProcess& p = f.p;
  withDeveloperKeys(p);
  UIController& menu = openShop(p);
  ASSERT_TRUE(p.harness.press("SkinsTab"));
  // A locked skin pressed and its video not watched leaves rewardedJ at that skin.
  ASSERT_TRUE(entry(menu.characterButtons, 9).get<engine::Button>()->click());
  ASSERT_TRUE(p.ads.endRewarded(platform::AdOutcome::ClosedEarly));
  // rewardedJ is shared by all the kinds and holds a skin here, so these two keys must not take
  // the 9 for an accessory or a map.
  p.harness.pressKey(engine::Key::U);
  p.harness.pressKey(engine::Key::Y);
  EXPECT_EQ(f.store.getInt("Accesories"), 1) << "never accessory 0 or 9";
  EXPECT_EQ(f.store.getInt("Map"), 1) << "never map 9, nor a map 0 that would load the menu";
  EXPECT_FALSE(f.store.hasKey("WatchedAdAccesory9"));
  // Pressed last: the skin's number must have survived the two keys before it.
  p.harness.pressKey(engine::Key::T);
  EXPECT_EQ(f.store.getInt("WatchedAdCharacter9"), 1) << "the skin's own key unlocks the pressed skin";
}

TEST(MenuTest, AStoredMapOutsideTheListPlaysMapOneAndTheShopMarksItsFirstEntry) {
  // Maps run from 1 to 3, so 0 and 4 lie just outside either end and -2 is well below.
  for (int stored : {0, 4, -2}) {
    FreshProcess f;
    SkyhoopProcess& p = f.p;
    // With firstOpen at 1 this is not a first run, so the menu has to cope with the bad numbers
    // without storing its defaults.
    f.store.setInt("firstOpen", 1);
    f.store.setInt("Map", stored);
    // Skin 40 lies past the end of the skins' list, which checks the same fallback for a list that
    // counts from 0.
    f.store.setInt("Skin", 40);
    UIController& menu = openShop(p);
    EXPECT_TRUE(inUse(entry(menu.mapButtons, 0))) << stored;
    EXPECT_TRUE(inUse(entry(menu.characterButtons, 0))) << stored;
    ASSERT_TRUE(p.harness.press("ShopBackButton"));
    ASSERT_TRUE(p.harness.press("PlayButton"));
    p.harness.frames(1);
    EXPECT_EQ(p.runtime.activeSceneName(), "Map1") << stored;
  }
}

TEST(MenuTest, EverySecondStartShowsAnInterstitialAlsoAcrossRestarts) {
  // The store outlives the processes built on it below, which is what makes each turn of the outer
  // loop a restart of the game.
  CountingSettings store;
  std::vector<int> shownAt;
  int start = 0;
  for (int restart = 0; restart < 3; ++restart) {
    SkyhoopProcess p(store);
    // Gives 2, 1 and 2 starts, five in all. Starts 2 and 4 show an ad. A count kept only in memory
    // would begin again with each process and show them at 2 and 5 instead.
    for (int round = 0; round < 2 - (restart % 2); ++round) {
      p.open("Start");
      // The ad count belongs to one process and grows over its starts, so only the difference
      // across this press tells whether this start showed one.
      const int before = p.ads.interstitialsShown();
      ASSERT_TRUE(p.harness.press("PlayButton"));
      ++start;
      if (p.ads.interstitialsShown() > before) shownAt.push_back(start);
      p.harness.frames(1);
      EXPECT_EQ(p.runtime.activeSceneName(), "Map1");
    }
  }
  EXPECT_EQ(shownAt, (std::vector<int>{2, 4}));
  // The fifth start is the first of a new pair, and the store carries that on to the next process.
  EXPECT_EQ(store.getInt("adCounter"), 1);
}

TEST(MenuTest, BackClosesTheTabFirstAndOnlyClosingTheShopShowsAnInterstitial) {
  FreshProcess f;
  SkyhoopProcess& p = f.p;
  UIController& menu = openShop(p);
  ASSERT_TRUE(p.harness.press("MapsTab"));
  EXPECT_EQ(menu.canvasLayer, 1);
  EXPECT_TRUE(p.shown("MapsPanel"));
  // The same button works in two steps: with a tab open (canvasLayer 1) it returns to the shop,
  // and only the next press leaves the shop and shows the ad.
  ASSERT_TRUE(p.harness.press("ShopBackButton"));
  EXPECT_FALSE(p.shown("MapsPanel"));
  EXPECT_TRUE(p.shown("ShopPanel"));
  EXPECT_EQ(p.ads.interstitialsShown(), 0);
  ASSERT_TRUE(p.harness.press("ShopBackButton"));
  EXPECT_FALSE(p.shown("ShopPanel"));
  EXPECT_EQ(p.ads.interstitialsShown(), 1);
}

TEST(MenuTest, TheMenuRunsTheClockAgainAfterARoundEndedWithTheWorldStopped) {
  FreshProcess f;
  SkyhoopProcess& p = f.p;
  BallMove& ball = p.startRound();
  // Puts the ball below the ground, so that the round ends within a few frames without playing it.
  ball.transform().setPosition({ball.transform().position().x, -5.2f, 0});
  p.harness.frames(3);
  // The stopped clock is the precondition: had it never stopped, the check at the end would prove
  // nothing.
  ASSERT_EQ(p.runtime.timeScale(), 0);
  ASSERT_TRUE(p.harness.press("RestartButton"));
  p.harness.frames(2);
  ASSERT_EQ(p.runtime.activeSceneName(), "Start");
  EXPECT_EQ(p.runtime.timeScale(), 1) << "the sign-up routines reached from here wait on game time";
}

TEST(MenuTest, ResetErasesTheStoreAndTheNextMenuStoresTheDefaultsAgain) {
  FreshProcess f;
  SkyhoopProcess& p = f.p;
  f.store.setInt("Highscore", 55);
  p.open("Start");
  EXPECT_EQ(p.labelOn("HighscoreText"), "55");
  ASSERT_TRUE(p.harness.press("ResetButton"));
  ASSERT_TRUE(p.harness.press("ResetConfirmButton"));
  // Checked before another frame runs, because the menu that comes up after a reset stores
  // firstOpen and the other defaults again.
  EXPECT_FALSE(f.store.hasKey("Highscore"));
  EXPECT_FALSE(f.store.hasKey("firstOpen"));
  p.open("Start");
  EXPECT_EQ(f.store.getInt("firstOpen"), 1);
  EXPECT_EQ(f.store.getInt("WatchedAdCharacter2"), 1);
  EXPECT_EQ(p.labelOn("HighscoreText"), "0");
}

// The reset erases everything the player has on the device, so one stray tap must not do it: it
// asks first, and once done the menu shows the fresh install at once.
TEST(MenuTest, TheResetAsksFirstAndTheMenuThenShowsTheFreshInstall) {
  FreshProcess f;
  SkyhoopProcess& p = f.p;
  f.store.setInt("Highscore", 55);
  f.store.setString("username", "Kartal");
  p.open("Start");
  ASSERT_TRUE(p.harness.press("PopUpCloseButton"));
  ASSERT_TRUE(p.harness.press("ResetButton"));
  p.harness.frames(1);
  EXPECT_EQ(f.store.getInt("Highscore"), 55) << "nothing erased before the player confirms";
  ASSERT_TRUE(p.harness.press("ResetCancelButton"));
  p.harness.frames(1);
  EXPECT_FALSE(p.runtime.find("ResetPanel")) << "the question is gone";
  EXPECT_EQ(f.store.getInt("Highscore"), 55);

  ASSERT_TRUE(p.harness.press("ResetButton"));
  ASSERT_TRUE(p.harness.press("ResetConfirmButton"));
  // No scene is opened by the test here: within these frames the menu must come back by itself,
  // with the stored name and score gone.
  p.harness.frames(2);
  EXPECT_FALSE(f.store.hasKey("Highscore"));
  EXPECT_EQ(p.runtime.activeSceneName(), "Start");
  EXPECT_EQ(p.labelOn("HighscoreText"), "0");
  EXPECT_EQ(p.labelOn("NicknameText"), "PLAYER");
  EXPECT_EQ(f.store.getInt("WatchedAdCharacter2"), 1) << "the first-run defaults are stored again";
}

TEST(MenuTest, SignUpRankingSoundAndThePagesGoWhereTheyShould) {
  FreshProcess f;
  SkyhoopProcess& p = f.p;
  p.open("Start");
  ASSERT_TRUE(p.harness.press("PopUpCloseButton"));

  ASSERT_TRUE(p.harness.press("SoundOffButton"));
  EXPECT_TRUE(p.runtime.audioPaused());
  ASSERT_TRUE(p.harness.press("SoundOnButton"));
  EXPECT_FALSE(p.runtime.audioPaused());

  // Added before the ranking is opened, since opening it is what sends the single query checked
  // below.
  p.addCloudWriter();
  ASSERT_TRUE(p.harness.press("RankingButton"));
  EXPECT_TRUE(p.shown("RankingPanel"));
  EXPECT_FALSE(p.shown("MainMenu"));
  ASSERT_EQ(p.documents.queries().size(), 1u);
  EXPECT_EQ(p.documents.queries()[0].collection, "skyhoop");
  ASSERT_TRUE(p.harness.press("RankingCloseButton"));
  EXPECT_TRUE(p.shown("MainMenu"));

  // Called directly on the menu, so the label is tested without going through the sign-up.
  p.menu()->showNickname("Zeynep");
  EXPECT_EQ(p.labelOn("NicknameText"), "Zeynep");

  ASSERT_TRUE(p.harness.press("StorePageButton"));
  ASSERT_TRUE(p.harness.press("InstagramButton"));
  EXPECT_EQ(p.device.openedUrls().size(), 2u);

  p.signIn("zeynep");
  ASSERT_TRUE(p.harness.press("RegisterButton"));
  EXPECT_TRUE(p.shown("ZatenGirisYaptinPanel"));
  // Erasing the store also forgets the sign-in made above, so the same button now leads to the
  // sign-up instead of the notice.
  f.store.deleteAll();
  ASSERT_TRUE(p.harness.press("ZatenGirisKapatButton"));
  ASSERT_TRUE(p.harness.press("RegisterButton"));
  p.harness.frames(1);
  EXPECT_EQ(p.runtime.activeSceneIndex(), 0) << "sign-up is build index 0";
}

}  // namespace
}  // namespace skyhoop

namespace skyhoop {
namespace {

// The menu's picture of the ball wears what the ball wears in a round: the stored accessory, or
// the first one when none (or a number outside the list) is stored.
TEST(MenuTest, TheBallsPictureWearsTheStoredAccessory) {
  struct Case {
    int stored;  // 0: nothing stored
    const char* piece;
  };
  // Accessories count from 1, so 2 is the crown. With 0 the key is never written, and 9 lies
  // outside the list; both must end with the first accessory, the one with the brim.
  const Case cases[] = {{0, "Brim"}, {2, "Crown"}, {3, "LeftLens"}, {4, "Knot"}, {9, "Brim"}};
  // Each name stands for one accessory, so finding the expected piece and none of the others shows
  // that exactly one is worn.
  const char* allPieces[] = {"Brim", "Crown", "LeftLens", "Knot"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    test::FreshProcess f;
    if (c.stored) f.store.setInt("Accesories", c.stored);
    f.p.open("Start");
    engine::Object* preview = f.p.runtime.find("BallPreview");
    ASSERT_TRUE(preview);
    for (const char* piece : allPieces)
      EXPECT_EQ(preview->findChild(piece) != nullptr, std::string(piece) == c.piece) << piece;
    // Between the title's line and the best score's caption, whatever it wears.
    const engine::Rect above = engine::screenRectOf(*f.p.runtime.find("Subtitle"));
    const engine::Rect below = engine::screenRectOf(*f.p.runtime.find("HighscoreCaption"));
    // Ends at the first index with no child, so parts added to the picture later are measured too.
    for (std::size_t i = 0; engine::Object* part = preview->child(i); ++i) {
      const engine::Rect r = engine::screenRectOf(*part);
      float top = r.y, bottom = r.y + r.height;
      // A polygon's points are drawn in units of its rectangle, from its middle (y up).
      if (auto* image = part->get<engine::Image>(); image && image->sprite.shape == engine::Shape::Polygon) {
        // A polygon may reach past its rectangle or fall short of it, so the extent starts at the
        // middle and is widened point by point.
        top = bottom = r.center().y;
        for (engine::Vec2 point : image->sprite.points) {
          // Screen y grows downwards and the point's y upwards, hence the minus. In a rectangle
          // 100 high with its middle at 300, a point at 0.8 is drawn at 220, above the rectangle's
          // own top at 250.
          top = std::min(top, r.center().y - point.y * r.height);
          bottom = std::max(bottom, r.center().y - point.y * r.height);
        }
      }
      // Touching is allowed: a part may begin exactly where the line above it ends.
      EXPECT_GE(top, above.y + above.height) << part->name();
      EXPECT_LE(bottom, below.y) << part->name();
    }
  }
}

}  // namespace
}  // namespace skyhoop
