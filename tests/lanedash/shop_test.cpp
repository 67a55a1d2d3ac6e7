/*
 * Runs the menu's shop panel, and then the play scene, in a simulated process and checks the
 * stored settings against what the scenes show. A test seeds the settings, opens a scene, presses
 * controls by name or taps the screen, and ends a rewarded video with an outcome of its choice.
 * The settings are the state shared by all steps: an unlock flag for each character item and one
 * selected index for each list. The lock badges follow the flags only when the scene opens, so
 * seeds meant for them go in before that, while a tap reads its flag afresh.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/trail.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_rect.h"
#include "hub/config.h"
#include "lanedash/shop_controller.h"
#include "lanedash/skins.h"
#include "tests/lanedash/lanedash_fixture.h"

namespace lanedash {
namespace {

using test::LanedashProcess;

// Valid indices run from 0 to one below the count, so 5 and 3 are the first values past the
// character and background lists; SkinSelectionTest uses them as unknown selections.
constexpr int kCharacterItems = 5;
constexpr int kBackgroundItems = 3;

// The item's index is the end of the key, so item 3 is stored under
// Lanedash_IsAdWatched_Character_3. Only the value 1 counts as unlocked.
std::string unlockKey(int item) {
  return "Lanedash_IsAdWatched_Character_" + std::to_string(item);
}

// The menu with its shop panel open.
class ShopTest : public ::testing::Test {
 protected:
  // Opening again rebuilds the menu from the settings, which is how a test sees badges that
  // changed only in the store. A failed ASSERT here leaves this helper, not the test that called
  // it.
  void openShop() {
    p.open("MainMenu");
    ASSERT_TRUE(p.harness.press("ShopButton"));
  }

  // Items are addressed by their place under the list's content object, so the order of the
  // children must be the order of the item indices. The scene has to be open before this is
  // called.
  engine::Object& item(const std::string& list, int index) {
    return *p.runtime.find(list + "Content")->child(index);
  }
  bool locked(const std::string& list, int index) {
    return item(list, index).findChild("Lock")->activeSelf();
  }
  bool marked(const std::string& list, int index) {
    return item(list, index).findChild("Selected")->activeSelf();
  }
  // Indices of the items of a list that carry the selection marker.
  std::vector<int> markedItems(const std::string& list, int count) {
    // Returning every marked index lets one comparison show both that the right item is marked and
    // that no other is. An empty result means that the selection matches no item.
    std::vector<int> found;
    for (int i = 0; i < count; ++i) {
      if (marked(list, i)) found.push_back(i);
    }
    return found;
  }
  // The popup counts as shown when it can be found by name, so closing it has to make that lookup
  // fail.
  bool popupShown() { return p.runtime.find("CharacterPopup") != nullptr; }
  void tap(int characterItem) {
    ASSERT_TRUE(p.harness.press("CharacterItem" + std::to_string(characterItem)));
  }
  // Needs the popup open. The button starts the video, endRewarded finishes it with the given
  // outcome, and the frame after that lets the menu act on it before the test looks.
  void watch(platform::AdOutcome outcome) {
    ASSERT_TRUE(p.harness.press("CharacterPopupWatchButton"));
    ASSERT_TRUE(p.ads.endRewarded(outcome));
    p.harness.frames(1);
  }

  LanedashProcess p;
};

// Being marked is not being unlocked: with nothing stored, item 0 carries the marker by default,
// yet a tap on it opens the popup and stores no selection.
TEST_F(ShopTest, EmptyStoreLocksEveryItemAndMarksTheFirst) {
  openShop();
  for (const auto& [list, count] :
       {std::pair{"Character", kCharacterItems}, std::pair{"Background", kBackgroundItems}}) {
    SCOPED_TRACE(list);
    for (int i = 0; i < count; ++i) EXPECT_TRUE(locked(list, i)) << i;
    EXPECT_EQ(markedItems(list, count), std::vector<int>{0});
  }
  EXPECT_FALSE(popupShown());
  tap(0);
  EXPECT_TRUE(popupShown());
  EXPECT_FALSE(p.settings.hasKey("Lanedash_Skin_Character"));
}

TEST_F(ShopTest, WatchedVideoUnlocksSelectsAndMarksTheItemAndClosesThePopup) {
  openShop();
  tap(3);
  ASSERT_TRUE(popupShown());
  watch(platform::AdOutcome::Finished);
  EXPECT_EQ(p.settings.getInt(unlockKey(3)), 1);
  EXPECT_EQ(p.settings.getInt("Lanedash_Skin_Character"), 3);
  EXPECT_EQ(markedItems("Character", kCharacterItems), std::vector<int>{3});
  EXPECT_FALSE(locked("Character", 3));
  // Item 0 only had the default marker, so it loses that to item 3 and stays locked.
  EXPECT_TRUE(locked("Character", 0));
  EXPECT_FALSE(popupShown());
  EXPECT_EQ(markedItems("Background", kBackgroundItems), std::vector<int>{0});  // the other list is untouched

  // The first item needs its own video; the unlocked one is selected by a tap.
  tap(0);
  EXPECT_TRUE(popupShown());
  EXPECT_EQ(p.settings.getInt("Lanedash_Skin_Character"), 3);
  ASSERT_TRUE(p.harness.press("CharacterPopupCloseButton"));
  // The flag is written while the panel is already open. The tap selects item 1 without a popup,
  // so the tap must read the setting at that moment and not a copy from start-up.
  p.settings.setInt(unlockKey(1), 1);
  tap(1);
  EXPECT_FALSE(popupShown());
  EXPECT_EQ(p.settings.getInt("Lanedash_Skin_Character"), 1);
  EXPECT_EQ(markedItems("Character", kCharacterItems), std::vector<int>{1});
}

// The popup is shared by the items and must forget item 2 when it is opened for item 4. Otherwise
// the video would unlock the wrong item, or both.
TEST_F(ShopTest, PopupUnlocksOnlyTheItemItWasLastOpenedFor) {
  openShop();
  tap(2);
  ASSERT_TRUE(p.harness.press("CharacterPopupCloseButton"));
  EXPECT_FALSE(popupShown());
  tap(4);
  watch(platform::AdOutcome::Finished);
  EXPECT_EQ(p.settings.getInt(unlockKey(4)), 1);
  EXPECT_FALSE(p.settings.hasKey(unlockKey(2)));
  EXPECT_TRUE(locked("Character", 2));
  EXPECT_EQ(p.settings.getInt("Lanedash_Skin_Character"), 4);
  EXPECT_EQ(p.ads.rewardedOnScreen(), 0u);
}

TEST_F(ShopTest, VideoNotWatchedToTheEndLeavesTheItemLockedAndThePopupOpen) {
  openShop();
  for (platform::AdOutcome outcome : {platform::AdOutcome::ClosedEarly, platform::AdOutcome::Failed}) {
    // On the second pass the popup is still open from the first outcome, so this also covers
    // opening it again for the same item.
    tap(2);
    watch(outcome);
    EXPECT_TRUE(locked("Character", 2));
    EXPECT_TRUE(popupShown());
    EXPECT_FALSE(p.settings.hasKey(unlockKey(2)));
    EXPECT_EQ(markedItems("Character", kCharacterItems), std::vector<int>{0});
  }
}

TEST_F(ShopTest, StoredFlagsAndSelectionAreShownAtStartUp) {
  p.settings.setInt(unlockKey(1), 1);
  p.settings.setInt(unlockKey(4), 1);
  p.settings.setInt(unlockKey(2), 2);  // only 1 means unlocked
  p.settings.setInt("Lanedash_Skin_Character", 4);
  p.settings.setInt("Lanedash_Skin_Background", 9);  // outside the list
  openShop();
  // Items 1 and 4 hold the value 1 and lose their lock. Item 2 holds 2, and items 0 and 3 hold
  // nothing, so those three stay locked.
  const std::vector<bool> lockShown = {true, false, true, true, false};
  for (int i = 0; i < kCharacterItems; ++i) EXPECT_EQ(locked("Character", i), lockShown[i]) << i;
  EXPECT_EQ(markedItems("Character", kCharacterItems), std::vector<int>{4});
  // A stored index outside the list marks nothing, unlike a missing one, which falls back to item
  // 0.
  EXPECT_TRUE(markedItems("Background", kBackgroundItems).empty());
}

// The developer's shortcuts, with the developer setting on.
TEST_F(ShopTest, KeyRLocksEveryItemAgainAndKeyDLogsTheState) {
  p.runtime.statics<hub::Config>().developerKeys = true;
  p.settings.setInt(unlockKey(1), 1);
  p.settings.setInt("Lanedash_Skin_Character", 1);
  openShop();
  p.harness.pressKey(engine::Key::D);
  EXPECT_TRUE(p.runtime.log().contains("Current Item: 1"));
  int checks = 0;
  for (const base::LogLine& line : p.runtime.log().lines())
    checks += line.text.starts_with("AD Watch Check: ") ? 1 : 0;
  EXPECT_EQ(checks, kCharacterItems + kBackgroundItems);  // both lists answer the key

  p.harness.pressKey(engine::Key::R);
  // The default of -1 tells a stored 0 from a missing key: R writes zeros and does not delete the
  // flags.
  for (int i = 0; i < kCharacterItems; ++i) EXPECT_EQ(p.settings.getInt(unlockKey(i), -1), 0) << i;
  EXPECT_FALSE(locked("Character", 1));  // the badges wait for the next start-up
  openShop();
  EXPECT_TRUE(locked("Character", 1));
  // R leaves the selection alone, so item 1 is now locked and still the one in use.
  EXPECT_EQ(p.settings.getInt("Lanedash_Skin_Character"), 1);
}

// Every item says what it is in the same place: the item in use, an item that needs its video
// (the first one too, once another is in use), an unlocked one that a tap selects.
TEST_F(ShopTest, EveryItemCarriesTheCaptionOfItsState) {
  // The captions are read after a frame, so that a change made just before the call has reached
  // the labels.
  auto captions = [&] {
    p.harness.frames(1);
    std::vector<std::string> found;
    for (int i = 0; i < kCharacterItems; ++i) {
      found.push_back(item("Character", i).findChild("Caption")->get<engine::Label>()->text);
    }
    return found;
  };
  p.settings.setInt(unlockKey(1), 1);
  openShop();
  // Item 0 is in use without being unlocked, and the caption for the item in use wins over the one
  // for a locked item. Once item 3 takes over, item 0 shows as locked.
  EXPECT_EQ(captions(), (std::vector<std::string>{"SEÇİLİ", "SEÇ", "KİLİTLİ", "KİLİTLİ", "KİLİTLİ"}));
  tap(3);
  watch(platform::AdOutcome::Finished);
  EXPECT_EQ(captions(), (std::vector<std::string>{"KİLİTLİ", "SEÇ", "KİLİTLİ", "SEÇİLİ", "KİLİTLİ"}));
  tap(1);
  EXPECT_EQ(captions(), (std::vector<std::string>{"KİLİTLİ", "SEÇİLİ", "KİLİTLİ", "SEÇ", "KİLİTLİ"}));
}

// For players (the setting's default) the developer's keys change and log nothing.
TEST_F(ShopTest, WithoutTheDeveloperSettingKeysRAndDDoNothing) {
  p.settings.setInt(unlockKey(1), 1);
  p.settings.setInt("Lanedash_Skin_Character", 1);
  openShop();
  p.harness.pressKey(engine::Key::D);
  p.harness.pressKey(engine::Key::R);
  EXPECT_FALSE(p.runtime.log().contains("Current Item: "));
  EXPECT_FALSE(p.runtime.log().contains("AD Watch Check: "));
  EXPECT_EQ(p.settings.getInt(unlockKey(1)), 1);
  // R would have stored a 0 for this item, so the missing key shows that it did nothing.
  EXPECT_FALSE(p.settings.hasKey(unlockKey(0)));
  openShop();
  EXPECT_FALSE(locked("Character", 1));
}

// The player's own taps: the item's picture, badge and marker lie over it and must not take them.
TEST_F(ShopTest, PointerTapsOnAnItemAndOnTheWatchControlUnlockIt) {
  p.settings.setInt(unlockKey(1), 1);
  openShop();
  // Taps the centre of the target's screen rectangle through the pointer, where press() goes by
  // the control's name. Only this way would something lying over the item be noticed.
  auto tapOn = [&](engine::Object& target) {
    const engine::Rect rect = engine::screenRectOf(target);
    p.harness.tap({rect.x + rect.width / 2, rect.y + rect.height / 2});
  };
  tapOn(item("Character", 1));
  EXPECT_EQ(p.settings.getInt("Lanedash_Skin_Character"), 1);
  EXPECT_EQ(markedItems("Character", kCharacterItems), std::vector<int>{1});

  tapOn(item("Character", 2));
  ASSERT_TRUE(popupShown());
  tapOn(*p.runtime.find("CharacterPopupWatchButton"));
  ASSERT_TRUE(p.ads.endRewarded(platform::AdOutcome::Finished));
  p.harness.frames(1);
  EXPECT_EQ(p.settings.getInt(unlockKey(2)), 1);
  EXPECT_EQ(markedItems("Character", kCharacterItems), std::vector<int>{2});
  EXPECT_FALSE(popupShown());
}

// The stored selections as the play scene applies them at start-up.
TEST(SkinSelectionTest, PlaySceneUsesTheSelectedSkinAndBackground) {
  struct Case {
    int skin;
    int background;
    engine::Color trail;
    bool pictureChanges;
    bool cameraChanges;
    engine::Color camera;
  };
  // The first three rows hold valid pairs. The last is one past the end of both lists: the trail
  // colour becomes all zero, while the pictures and the camera stay as the scene built them.
  const Case cases[] = {
      {0, 0, {1, 1, 1, 1}, true, true, {0.5f, 0.5f, 0.5f, 1}},
      {3, 1, {1, 0.9215686f, 0.01568628f, 1}, true, true, {0.9433962f, 0.9105336f, 0.6808473f, 1}},
      {4, 2, {0, 0, 1, 1}, true, true, {0.8662413f, 0.9905660f, 0.6307850f, 1}},
      {5, 3, {0, 0, 0, 0}, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skin);
    LanedashProcess p;
    p.settings.setInt("Lanedash_Skin_Character", c.skin);
    p.settings.setInt("Lanedash_Skin_Background", c.background);
    p.open("Main");
    GameManager_Lanedash& manager = *p.manager();
    engine::Object& body = *manager.character.get();
    const engine::Color camera = engine::Camera::main(p.runtime)->backgroundColor;
    if (c.cameraChanges) {
      EXPECT_EQ(camera, c.camera);
    } else {
      // The scene's own colour is not spelled out here, so the test asks that it be none of the
      // colours the shop offers.
      for (engine::Color offered : backgroundColors()) EXPECT_NE(camera, offered);  // its own colour stays
    }
    EXPECT_EQ(manager.changedColor, c.trail);
    auto trails = body.getAllInChildren<engine::Trail>(true);
    ASSERT_EQ(trails.size(), 2u);
    for (engine::Trail* trail : trails) EXPECT_EQ(trail->color, c.trail);
    for (int piece = 0; piece < 2; ++piece) {
      const auto& picture = *body.child(piece)->child(0)->get<engine::SpriteRenderer>();
      // The skin list is indexed only when the picture is expected to change, so the unknown index
      // 5 never reaches it.
      const std::string expected = c.pictureChanges ? manager.characterSkins[c.skin].name : "skin-disc";
      EXPECT_EQ(picture.sprite.name, expected);
      // The pieces wear the skin's colour, as its trail does; an unknown skin keeps them as built.
      EXPECT_EQ(picture.color, c.pictureChanges ? c.trail : engine::Color::white());
    }
  }
}

}  // namespace
}  // namespace lanedash
