/*
 * Builds the main menu in code: one canvas with its controls, the hidden panels over it, and the
 * objects that act on them. buildMainMenuScene creates the menu controller and scene loader first,
 * because the buttons' handlers need handles to them, then lays out the controls and last the
 * panels. The helpers build one panel or widget each and hand the labels, lists and popups to the
 * component that works with them. Most handlers keep engine::Ref handles and test them on each
 * press, so a press after the target is gone does nothing.
 */
#include <string>

#include "account/prize_label.h"
#include "account/rank_canvas.h"
#include "account/ranking_table.h"
#include "account/sign_out.h"
#include "engine/runtime.h"
#include "hub/scene_loader.h"
#include "hub/settings_keys.h"
#include "lanedash/scenes.h"
#include "lanedash/shop_controller.h"
#include "lanedash/shop_keys.h"
#include "lanedash/skins.h"
#include "lanedash/sounds.h"
#include "lanedash/start_keys.h"
#include "lanedash/ui_build.h"
#include "lanedash/ui_controller_lanedash.h"

namespace lanedash {

namespace {
using engine::Color;
using engine::Ref;
using ui::Place;
namespace colors = ui::colors;

// Captures a handle by value, not the reference, because the handler outlives this call.
std::function<void()> showing(engine::Object& panel) {
  return [ref = Ref<engine::Object>(panel)] {
    if (ref) ref->setActive(true);
  };
}

std::function<void()> hiding(engine::Object& panel) {
  return [ref = Ref<engine::Object>(panel)] {
    if (ref) ref->setActive(false);
  };
}

// A hidden message panel over the whole screen with a title and a text; returns its card.
engine::Object& messagePanel(engine::Runtime& rt, engine::Object& canvas, std::string name, std::string title,
                             std::string text, engine::Object** panelOut) {
  // The shade fills the screen and the card is its child, so switching the panel on or off takes
  // both. panelOut must point to a variable.
  engine::Object& panel = ui::fullPanel(rt, std::move(name), canvas, colors::kShade).object();
  engine::Object& card =
      ui::panel(rt, "Card", panel, {{0.5f, 0.5f}, {0, 0}, {900, 820}}, colors::kCard).object();
  ui::label(rt, "Title", card, {{0.5f, 0}, {0, 120}, {840, 110}}, std::move(title), 70, colors::kAccent,
            true);
  ui::label(rt, "Message", card, {{0.5f, 0}, {0, 320}, {800, 260}}, std::move(text), 44, colors::kText);
  panel.setActive(false);
  *panelOut = &panel;
  // Callers add their buttons to the card but show and hide the panel from panelOut; hiding only
  // the card would leave the shade on screen.
  return card;
}

// The caption along the bottom of a shop item, the same for every item and every state:
// "SEÇİLİ" on the item in use, "KİLİTLİ" on an item that needs its video (the first item too,
// once another is in use: it is the selection only until one is stored), "SEÇ" on an unlocked
// item, which a tap selects.
class ItemCaption : public engine::Component {
 public:
  // Both handles are filled in by shopItem. An empty one counts as not locked or not selected.
  Ref<engine::Object> lock;
  Ref<engine::Object> marker;

  // Recomputed from the badges on each late update, so whoever switches the lock or the marker
  // need not touch the caption.
  void lateUpdate() override {
    auto* text = object().get<engine::Label>();
    if (!text) return;
    const bool locked = lock && lock->activeSelf();
    // The marker decides the text before the lock does, but the colour follows the lock alone: an
    // item with both active reads "SEÇİLİ" in gold.
    text->text = marker && marker->activeSelf() ? "SEÇİLİ" : locked ? "KİLİTLİ" : "SEÇ";
    text->color = locked ? colors::kGold : colors::kText;
  }
};

// One item button of a shop list: picture (child 0, in its own colours), lock badge (1: a dark
// strip along the bottom while the item is locked), selection marker (2) and the caption (3),
// over the strip's place.
void shopItem(engine::Runtime& rt, engine::Object& content, std::string name, Place place,
              engine::Sprite look, Color color, Ref<ShopController> shop) {
  // The button's own caption stays empty. The children below are added in the order of the indexes
  // given above, so moving these calls would change them.
  engine::Button& item = ui::button(rt, std::move(name), content, place, "", colors::kQuiet, [shop] {
    // The items of a list share this call, which passes no index, and backgrounds use it as well
    // as characters.
    if (shop) shop->SelectCharacter();
  });
  engine::Object& object = item.object();
  // Sizes follow the item's height. At 160 the picture is 89.6 high, from 10 to 99.6, and the
  // strip is 38.4 high, from 113.6 to 152, so they do not overlap.
  const float pictureSize = place.size.y * 0.56f;
  const float stripHeight = place.size.y * 0.24f;
  ui::picture(rt, "Picture", object, {{0.5f, 0}, {0, 10 + pictureSize / 2}, {pictureSize, pictureSize}}, look,
              color);
  const Place strip{{0.5f, 1}, {0, -(stripHeight / 2 + 8)}, {place.size.x - 16, stripHeight}};
  engine::Object& lock =
      ui::picture(rt, "Lock", object, strip, engine::Sprite::rounded(strip.size, 0.4f), {0, 0, 0, 0.45f})
          .object();
  engine::Object& marker = ui::picture(rt, "Selected", object, {{1, 0}, {-22, 22}, {44, 44}},
                                       engine::Sprite::circle(44), colors::kGood)
                               .object();
  // A child of the marker, so the tick appears and disappears with the green circle.
  ui::label(rt, "Check", marker, {{0.5f, 0.5f}, {0, 0}, {44, 44}}, "✓", 32, colors::kText, true);
  // A new item starts with the lock shown and the marker hidden, which matches the caption's first
  // text and colour.
  marker.setActive(false);
  // Uses the same place as the lock strip and is created after it, so the words lie on the dark
  // strip.
  auto& caption =
      ui::label(rt, "Caption", object, strip, "KİLİTLİ", 24, colors::kGold, true).object().add<ItemCaption>();
  caption.lock = lock;
  caption.marker = marker;
}

// The unlock popup of a shop list: a card behind a message, the close control, then the watch
// control (all children of the popup, the watch control its second control).
engine::Object& unlockPopup(engine::Runtime& rt, engine::Object& canvas, std::string name,
                            std::string message) {
  // The name is copied here, not moved, because both buttons below build their own names from it.
  engine::Object& popup = ui::fullPanel(rt, name, canvas, colors::kShade).object();
  ui::panel(rt, "PopupCard", popup, {{0.5f, 0.5f}, {0, 0}, {920, 560}}, colors::kCard);
  ui::label(rt, "Message", popup, {{0.5f, 0.5f}, {0, -110}, {840, 200}}, std::move(message), 48,
            colors::kText);
  // Both buttons hang on the popup itself, not on the card, and this one comes first. Swapping
  // them would make the watch control the first control.
  ui::button(rt, name + "CloseButton", popup, {{0.5f, 0.5f}, {-220, 140}, {420, 150}}, "VAZGEÇ",
             colors::kQuiet, hiding(popup), 50);
  // No handler is given here; buildShop hands the whole popup to the shop controller as popupArea.
  ui::button(rt, name + "WatchButton", popup, {{0.5f, 0.5f}, {220, 140}, {420, 150}}, "REKLAM İZLE",
             colors::kGood, {}, 44);
  popup.setActive(false);
  return popup;
}

void buildSoundSwitch(engine::Runtime& rt, engine::Object& canvas) {
  // Reads the setting on each call, so the first caption and the one after a press come from the
  // same source.
  auto caption = [&rt] { return std::string(soundOn(rt) ? "SES: AÇIK" : "SES: KAPALI"); };
  engine::Button& button = ui::button(rt, "SoundButton", canvas, {{1, 0}, {-185, 90}, {310, 90}}, caption(),
                                      colors::kQuiet, {}, 34);
  // Child 0 is the button's caption label. If it were missing, the switch would still work but its
  // text would not change.
  engine::Object* text = button.object().child(0);
  Ref<engine::Label> captionLabel(text ? text->get<engine::Label>() : nullptr);
  // Assigned after creation because the handler needs the label, which exists only once the button
  // is built. The runtime is held by reference and must outlive the button.
  button.onClick = [&rt, captionLabel, caption] {
    setSoundOn(rt, !soundOn(rt));
    // Heard when it is switched on, so the player knows it works.
    playSound(rt, Sound::Button);
    if (captionLabel) captionLabel->text = caption();
  };
}

void buildShop(engine::Runtime& rt, engine::Object& canvas, engine::Object& shopButtonRow) {
  engine::Object& panel = ui::fullPanel(rt, "ShopPanel", canvas, colors::kShade).object();
  engine::Object& card =
      ui::panel(rt, "ShopCard", panel, {{0.5f, 0.5f}, {0, 0}, {980, 1300}}, colors::kCard).object();
  ui::label(rt, "ShopTitle", card, {{0.5f, 0}, {0, 100}, {900, 110}}, "MAĞAZA", 80, colors::kAccent, true);
  ui::label(rt, "ShopHint", card, {{0.5f, 0}, {0, 190}, {900, 60}},
            "Kilitli öğeleri reklam izleyerek açabilirsin.", 36, colors::kDim);

  // Created outside the canvas, so hiding the shop panel does not switch the two controllers off.
  engine::Object& shops = rt.createObject("Shops");
  auto& characterShop = rt.createObject("CharacterShop", &shops).add<ShopController>();
  // The game manager reads the chosen skin and background with these same game and category
  // constants, so both sides must keep using them.
  characterShop.gameName = kGameName;
  characterShop.category = kCharacterCategory;
  auto& backgroundShop = rt.createObject("BackgroundShop", &shops).add<ShopController>();
  backgroundShop.gameName = kGameName;
  backgroundShop.category = kBackgroundCategory;

  ui::label(rt, "CharacterCaption", card, {{0.5f, 0}, {0, 300}, {900, 70}}, "KARAKTER", 50, colors::kText,
            true);
  engine::Object& characters = ui::group(rt, "CharacterContent", card, {{0.5f, 0}, {0, 450}, {900, 180}});
  auto skins = characterSkinSprites(100);
  auto skinColors = characterSkinColors();
  // Centres run from -356 to 356 in steps of 178, leaving 18 between items 160 wide. Both skin
  // lists must hold at least five entries.
  for (int i = 0; i < 5; ++i) {
    shopItem(rt, characters, "CharacterItem" + std::to_string(i),
             {{0.5f, 0.5f}, {(i - 2) * 178.0f, 0}, {160, 160}}, skins[i], skinColors[i], characterShop);
  }
  ui::label(rt, "BackgroundCaption", card, {{0.5f, 0}, {0, 640}, {900, 70}}, "ARKA PLAN", 50, colors::kText,
            true);
  engine::Object& backgrounds = ui::group(rt, "BackgroundContent", card, {{0.5f, 0}, {0, 800}, {900, 200}});
  auto swatches = backgroundColors();
  // Centres are -230, 0 and 230, leaving 30 between items 200 wide. The three items match
  // background cases 0 to 2 in the game manager.
  for (int i = 0; i < 3; ++i) {
    shopItem(rt, backgrounds, "BackgroundItem" + std::to_string(i),
             {{0.5f, 0.5f}, {(i - 1) * 230.0f, 0}, {200, 200}}, engine::Sprite::rounded({120, 120}, 0.2f),
             swatches[i], backgroundShop);
  }
  ui::button(rt, "ShopCloseButton", card, {{0.5f, 1}, {0, -110}, {500, 140}}, "KAPAT", colors::kQuiet,
             hiding(panel), 52);
  panel.setActive(false);

  characterShop.content = characters;
  // The popups are made on the canvas after the shop panel, so they appear over the open shop.
  characterShop.popupArea =
      unlockPopup(rt, canvas, "CharacterPopup", "Bu karakterin kilidini açmak için kısa bir reklam izle.");
  backgroundShop.content = backgrounds;
  backgroundShop.popupArea =
      unlockPopup(rt, canvas, "BackgroundPopup", "Bu arka planın kilidini açmak için kısa bir reklam izle.");
  // The row's three buttons are 310 wide at -330, 0 and 330, which leaves 20 between them.
  ui::button(rt, "ShopButton", shopButtonRow, {{0.5f, 0.5f}, {-330, 0}, {310, 150}}, "MAĞAZA", colors::kCalm,
             showing(panel), 40);
}

void buildRanking(engine::Runtime& rt, engine::Object& canvas, engine::Object& buttonRow,
                  UIController_Lanedash& menu) {
  engine::Object& panel = ui::fullPanel(rt, "RankingPanel", canvas, colors::kShade).object();
  engine::Object& card =
      ui::panel(rt, "RankingCard", panel, {{0.5f, 0.5f}, {0, 0}, {960, 1500}}, colors::kCard).object();
  ui::label(rt, "RankingTitle", card, {{0.5f, 0}, {0, 100}, {900, 110}}, "SIRALAMA", 80, colors::kAccent,
            true);
  // One row an entry: place, name and score on one line. Sixteen letters, the longest nickname
  // sign-up takes, fit the name column at this size.
  account::RankingTableLook look;
  look.top = 200;
  look.rowHeight = 90;
  look.textSize = 40;
  look.leader = colors::kGold;
  look.podium = colors::kText;
  look.others = colors::kDim;
  look.places = colors::kDim;
  look.scores = colors::kText;
  // Takes the settings key under which the game manager stores its best score.
  account::RankCanvas& rank =
      account::buildRankingTable(rt, panel, card, look, hub::keys::kLanedashHighscore);
  ui::label(rt, "OwnLineCaption", card, {{0.5f, 1}, {0, -300}, {860, 50}}, "SENİN EN İYİ SKORUN", 36,
            colors::kDim);
  // The two own-line labels start empty and are handed to the rank canvas, which holds them from
  // here on.
  rank.playerText =
      ui::label(rt, "PlayerText", card, {{0.5f, 1}, {-200, -230}, {420, 70}}, "", 48, colors::kText, true);
  rank.scoreText = ui::label(rt, "PlayerScoreText", card, {{0.5f, 1}, {240, -230}, {300, 70}}, "", 48,
                             colors::kGold, true);
  ui::button(rt, "RankingCloseButton", card, {{0.5f, 1}, {0, -110}, {500, 140}}, "KAPAT", colors::kQuiet,
             hiding(panel), 52);
  panel.setActive(false);
  // The handler needs handles because the panel and menu references end with this function.
  Ref<engine::Object> panelRef(panel);
  Ref<UIController_Lanedash> menuRef(menu);
  ui::button(
      rt, "RankingButton", buttonRow, {{0.5f, 0.5f}, {0, 0}, {310, 150}}, "SIRALAMA", colors::kCalm,
      [panelRef, menuRef] {
        // The panel clears itself when shown; the answer of the store is appended after.
        if (panelRef) panelRef->setActive(true);
        if (menuRef) menuRef->SiralamaButton();
      },
      40);
}

void buildRewards(engine::Runtime& rt, engine::Object& canvas, engine::Object& buttonRow,
                  UIController_Lanedash& menu) {
  engine::Object* panel = nullptr;
  engine::Object& card = messagePanel(rt, canvas, "RewardsPanel", "ÖDÜLLER", "", &panel);
  // Finds the label by the name messagePanel gives it and uses the result at once, so the two
  // names must stay the same. The message was passed empty because the prizes go there.
  account::showPrizes(*card.findChild("Message"));
  ui::button(rt, "RewardsCloseButton", card, {{0.5f, 1}, {0, -120}, {500, 140}}, "KAPAT", colors::kQuiet,
             hiding(*panel), 52);
  Ref<engine::Object> panelRef(*panel);
  Ref<UIController_Lanedash> menuRef(menu);
  ui::button(
      rt, "RewardsButton", buttonRow, {{0.5f, 0.5f}, {330, 0}, {310, 150}}, "ÖDÜLLER", colors::kCalm,
      [panelRef, menuRef] {
        // The panel opens even if the menu controller is gone; the two checks do not depend on
        // each other.
        if (panelRef) panelRef->setActive(true);
        if (menuRef) menuRef->OdullerButton();
      },
      40);
}
}  // namespace

void buildMainMenuScene(engine::Runtime& rt) {
  buildSounds(rt);
  engine::Object& canvas = ui::canvas(rt, "Canvas");
  ui::fullPanel(rt, "Background", canvas, Color::rgb(28, 33, 45));

  engine::Object& menuObject = rt.createObject("UIController");
  auto& menu = menuObject.add<UIController_Lanedash>();
  auto& loader = rt.createObject("SceneLoader").add<hub::SceneLoader>();
  Ref<UIController_Lanedash> menuRef(menu);
  Ref<hub::SceneLoader> loaderRef(loader);
  // Turns a menu controller method without arguments into a click handler that first checks the
  // controller still exists.
  auto call = [menuRef](void (UIController_Lanedash::*operation)()) {
    return [menuRef, operation] {
      if (menuRef) (menuRef.get()->*operation)();
    };
  };
  // The scene name is copied into the handler, since the argument is gone by the time of the
  // press.
  auto go = [loaderRef](std::string scene) {
    return [loaderRef, scene] {
      if (loaderRef) loaderRef->goToScene(scene);
    };
  };

  buildSoundSwitch(rt, canvas);
  // The controller receives handles to the labels made here; the texts given are only what shows
  // until something sets them.
  menu.nicknameText = ui::label(rt, "NicknameText", canvas, {{0, 0}, {300, 90}, {520, 70}}, "PLAYER", 44,
                                colors::kText, true);
  menu.newGameTimerText =
      ui::label(rt, "NewGameTimerText", canvas, {{0.5f, 0}, {0, 180}, {1000, 60}}, "", 38, colors::kDim);
  ui::label(rt, "Title", canvas, {{0.5f, 0}, {0, 380}, {1000, 200}}, "LANEDASH", 150, colors::kAccent, true);
  ui::label(rt, "HighscoreCaption", canvas, {{0.5f, 0}, {0, 560}, {800, 60}}, "EN YÜKSEK SKOR", 42,
            colors::kDim);
  menu.highscoreText =
      ui::label(rt, "HighscoreText", canvas, {{0.5f, 0}, {0, 650}, {800, 110}}, "0", 96, colors::kGold, true);
  // The start keys component sits on the menu object and holds the same button that leads to the
  // "Main" scene.
  menuObject.add<StartKeys>().button = ui::button(rt, "PlayButton", canvas, {{0.5f, 0}, {0, 880}, {640, 220}},
                                                  "OYNA", colors::kGood, go("Main"), 96);

  // The row is placed in the canvas before the panels. Its buttons are added later, between the
  // panels, but as children of the row they keep its place beneath them.
  engine::Object& row = ui::group(rt, "MenuButtons", canvas, {{0.5f, 0}, {0, 1130}, {1000, 160}});

  // The paired buttons are 480 wide at -250 and 250, so each pair has a gap of 20 in the middle.
  ui::button(rt, "KaydolButton", canvas, {{0.5f, 0}, {-250, 1310}, {480, 130}}, "KAYDOL / GİRİŞ",
             colors::kAccent, call(&UIController_Lanedash::KaydolButton), 40);
  ui::button(rt, "StorePageButton", canvas, {{0.5f, 0}, {250, 1310}, {480, 130}}, "BİZİ DEĞERLENDİR",
             colors::kQuiet, call(&UIController_Lanedash::Guncelle), 36);
  ui::label(rt, "OtherGamesCaption", canvas, {{0.5f, 0}, {0, 1430}, {800, 50}}, "DİĞER OYUNLAR", 36,
            colors::kDim);
  ui::button(rt, "SkyhoopButton", canvas, {{0.5f, 0}, {-250, 1520}, {480, 130}}, "SKYHOOP", colors::kCalm,
             go("Start"), 46);
  ui::button(rt, "SplashrunButton", canvas, {{0.5f, 0}, {250, 1520}, {480, 130}}, "SPLASHRUN", colors::kCalm,
             go("Splashrun"), 46);
  // Anchored to the bottom edge: the centre lies 85 above the banner height and the button is 100
  // high, so 35 stays free above the banner.
  ui::button(rt, "SocialPageButton", canvas, {{0.5f, 1}, {0, -(ui::kBannerHeight + 85)}, {560, 100}},
             "BİZİ TAKİP ET", colors::kQuiet, call(&UIController_Lanedash::OpenInstagram), 38);

  // The panels come after every menu control, so they are drawn over them and take the presses.
  buildRewards(rt, canvas, row, menu);
  buildRanking(rt, canvas, row, menu);
  buildShop(rt, canvas, row);

  engine::Object* signedIn = nullptr;
  engine::Object& signedInCard =
      messagePanel(rt, canvas, "ZatenGirisYaptinPanel", "Zaten giriş yaptın!",
                   "Hesabınla oynuyorsun; yeni rekorların sıralamaya gönderilir.", &signedIn);
  ui::button(rt, "ZatenGirisCloseButton", signedInCard, {{0.5f, 1}, {0, -120}, {500, 140}}, "TAMAM",
             colors::kGood, hiding(*signedIn), 52);
  // Sits 160 above the close button; with both 140 high, 20 remains between them.
  ui::button(
      rt, "SignOutButton", signedInCard, {{0.5f, 1}, {0, -280}, {500, 140}}, "ÇIKIŞ YAP", colors::kQuiet,
      [&rt] { account::signOutAndReload(rt); }, 52);
  // The controller gets the outer panel, not the card, so switching it on brings the shade too.
  menu.zatenGirisYaptinPanel = *signedIn;

  engine::Object* notSignedUp = nullptr;
  engine::Object& notSignedUpCard =
      messagePanel(rt, canvas, "KaydolmadinPanel", "Henüz kaydolmadın!",
                   "Kaydolmadan oynayabilirsin, ama skorların sıralamaya girmez.", &notSignedUp);
  // Both ways on go through the menu controller: this one to sign-up, the next into the game
  // without an account.
  ui::button(rt, "KaydolmadinKaydolButton", notSignedUpCard, {{0.5f, 1}, {0, -290}, {680, 140}}, "KAYDOL",
             colors::kAccent, call(&UIController_Lanedash::KayitSceneAc), 52);
  ui::button(rt, "KaydolmadanOynaButton", notSignedUpCard, {{0.5f, 1}, {0, -120}, {680, 140}},
             "KAYDOLMADAN OYNA", colors::kQuiet,
             call(&UIController_Lanedash::LoadGameForKaydolmadinExitButton), 46);
  // This panel and the update panel go to the scene loader, while the signed-in panel above goes
  // to the menu controller. Nothing here opens them.
  loader.KaydolmadinPanel = *notSignedUp;

  engine::Object* update = nullptr;
  engine::Object& updateCard = messagePanel(rt, canvas, "ForceUpdatePanel", "Yeni sürüm var!",
                                            "Oynamaya devam etmek için uygulamayı güncelle.", &update);
  // The only button on this panel: unlike the other message panels it has no control that closes
  // it. It calls the same operation as the store page button.
  ui::button(rt, "GuncelleButton", updateCard, {{0.5f, 1}, {0, -120}, {600, 140}}, "GÜNCELLE", colors::kGood,
             call(&UIController_Lanedash::Guncelle), 52);
  loader.ForceUpdatePanel = *update;
}

}  // namespace lanedash
