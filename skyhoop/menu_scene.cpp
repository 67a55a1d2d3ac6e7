/*
 * Builds the Skyhoop menu scene in one pass: camera and backdrop, the main menu, then the shop,
 * ranking and notice panels over it. buildMenuScene() creates the UIController before the
 * controls; the build functions hand it the objects they make and wire presses to its methods
 * through Refs. What is locked or in use is not worked out here: shop entries start with the same
 * label, and the panels start hidden. The order of the calls counts twice: later objects are drawn
 * over earlier ones, and the reset question looks up a button that the main menu has made.
 */
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "account/prize_label.h"
#include "account/rank_canvas.h"
#include "account/ranking_table.h"
#include "account/sign_out.h"
#include "engine/render/camera.h"
#include "engine/runtime.h"
#include "hub/scene_loader.h"
#include "hub/settings_keys.h"
#include "skyhoop/looks.h"
#include "skyhoop/scenes.h"
#include "skyhoop/shop_keys.h"
#include "skyhoop/ui_build.h"
#include "skyhoop/ui_controller.h"

namespace skyhoop {

namespace {
using engine::Color;
using engine::Ref;
using engine::Sprite;
using engine::Vec2;
using ui::Place;
namespace colors = ui::colors;

// The loops below index the lists from looks.h with these counts and no check, so each list needs
// at least as many entries: raise a count only together with its list.
constexpr int kSkins = 12;
constexpr int kWings = 4;
constexpr int kAccessories = 4;
constexpr const char* kLockedLabel = "İZLE";
// An item in use cannot be pressed again; its entry then glows green instead of greying out.
constexpr Color kInUseTint{0.55f, 1, 0.62f, 1};
constexpr Color kEntryColor{0.86f, 0.9f, 1, 1};
// Texts drawn straight on the sky (captions, the nickname, the best score): dark enough to read
// on its light blue, where white or the sun colour would not.
constexpr Color kDeepText{0.08f, 0.16f, 0.36f, 1};

using Operation = void (UIController::*)();

// The controller is tested when the press comes, not when the button is built, so a press after it
// has gone does nothing. selecting() does the same for operations that need a number.
std::function<void()> calling(Ref<UIController> menu, Operation operation) {
  return [menu, operation] {
    if (menu) (menu.get()->*operation)();
  };
}

// A shop entry: a slot in its container holding the button, which shows a picture and one label.
engine::Object& entry(engine::Runtime& rt, engine::Object& container, int slot, Vec2 at, Vec2 size,
                      std::function<void()> press) {
  // Offsets run from the container's top left corner, y downward, to the entry's middle. The
  // caller gets the button's object, not the holder: it hangs its picture there and gives the same
  // object to the controller.
  engine::Object& holder = ui::group(rt, "Slot" + std::to_string(slot), container, {{0, 0}, at, size});
  engine::Button& button =
      ui::button(rt, "Item", holder, {{0.5f, 0.5f}, {0, 0}, size}, "", kEntryColor, std::move(press));
  button.disabledColor = kInUseTint;
  ui::label(rt, "State", button.object(), {{0.5f, 1}, {0, -24}, {size.x, 40}}, kLockedLabel, 30,
            Color::rgb(30, 40, 70), true);
  return button.object();
}

// Runs a shop entry's select operation with its slot's position (the operations read the
// pressed control themselves).
std::function<void()> selecting(Ref<UIController> menu, void (UIController::*operation)(int), int slot) {
  return [menu, operation, slot] {
    if (menu) (menu.get()->*operation)(slot);
  };
}

engine::Object& tabPanel(engine::Runtime& rt, engine::Object& card, const char* name, const char* title) {
  engine::Object& panel = ui::card(rt, name, card, {{0.5f, 0.5f}, {0, -30}, {960, 1280}}, colors::kCard);
  ui::label(rt, "TabTitle", panel, {{0.5f, 0}, {0, 70}, {900, 80}}, title, 56, colors::kSun, true);
  panel.setActive(false);
  return panel;
}

// Meant for panels made by tabPanel(), which gives them this child; the result of the lookup is
// used untested, so the name must be the same in both places.
engine::Label& tabTitleOf(engine::Object& panel) {
  return *panel.findChild("TabTitle")->get<engine::Label>();
}

void buildSkinTab(engine::Runtime& rt, engine::Object& card, UIController& menu) {
  // The skins and the wings share one panel and one container, each shown by its own tab.
  engine::Object& panel = tabPanel(rt, card, "SkinsPanel", "TOPLAR");
  menu.canvases[0] = panel;
  menu.skinsPanelTitle = tabTitleOf(panel);
  Ref<UIController> self(menu);
  engine::Object& slots = ui::group(rt, "CharacterSlots", panel, {{0.5f, 0}, {0, 690}, {960, 1100}});
  const auto skins = skinLooks(104);
  constexpr Vec2 kSize{200, 190};
  for (int i = 0; i < kSkins; ++i) {
    // Four to a row, 240 apart, with rows 210 apart: ball 6 is in column 2, row 1, so x = 120 +
    // 480 = 600 and y = 90 + 210 = 300.
    const Vec2 at{120 + 240.0f * static_cast<float>(i % 4), 90 + 210.0f * static_cast<float>(i / 4)};
    engine::Object& item = entry(rt, slots, i, at, kSize, selecting(self, &UIController::SelectCharacter, i));
    ui::picture(rt, "Picture", item, {{0.5f, 0.4f}, {0, 0}, {104, 104}},
                skins[static_cast<std::size_t>(i)].sprite, skins[static_cast<std::size_t>(i)].color);
    menu.characterButtons.emplace_back(item);
  }
  const auto wings = wingLooks(130);
  for (int w = 0; w < kWings; ++w) {
    // The wings share the container with the balls, so their slots are numbered from
    // kFirstWingSlot, while their buttons are appended to a list of their own, in the order of w.
    const int slot = UIController::kFirstWingSlot + w;
    // These are the same spots as the first row of balls (wing 1 and ball 1 are both at x 360, y
    // 90), so the two sets cannot be shown together.
    const Vec2 at{120 + 240.0f * static_cast<float>(w), 90};
    engine::Object& item =
        entry(rt, slots, slot, at, kSize, selecting(self, &UIController::SelectWing, slot));
    ui::picture(rt, "Picture", item, {{0.5f, 0.4f}, {0, 0}, {130, 70}},
                wings[static_cast<std::size_t>(w)].sprite, wings[static_cast<std::size_t>(w)].color);
    menu.wingButtons.emplace_back(item);
  }
}

void buildMapTab(engine::Runtime& rt, engine::Object& card, UIController& menu) {
  engine::Object& panel = tabPanel(rt, card, "MapsPanel", "HARİTALAR");
  // The canvas numbers do not follow the order of the tab buttons in buildShop(): 0 is balls and
  // wings, 1 maps, 2 accessories.
  menu.canvases[1] = panel;
  Ref<UIController> self(menu);
  engine::Object& slots = ui::group(rt, "MapSlots", panel, {{0.5f, 0}, {0, 620}, {960, 900}});
  // Maps are numbered from 1 for mapTheme() and BuyMaps(), while slots start at 0, hence m - 1
  // below. Map 3 lands at y = 130 + 580 = 710.
  for (int m = 1; m <= UIController::kMaps; ++m) {
    const MapTheme& theme = mapTheme(m);
    const Vec2 at{480, 130 + 290.0f * static_cast<float>(m - 1)};
    engine::Object& item =
        entry(rt, slots, m - 1, at, {760, 260}, selecting(self, &UIController::BuyMaps, m));
    ui::picture(rt, "Picture", item, {{0.5f, 0.42f}, {0, 0}, {700, 170}}, Sprite::rounded({700, 170}, 0.15f),
                theme.sky);
    // The hills end flush with the sky picture: that one is 170 high and reaches 85 below the
    // shared anchor, and the hills reach 45 + 40 = 85 as well.
    ui::picture(rt, "Hills", item, {{0.5f, 0.42f}, {0, 45}, {700, 80}}, Sprite::rounded({700, 80}, 0.4f),
                theme.nearLayer);
    ui::label(rt, "MapName", item, {{0.5f, 0.42f}, {0, -40}, {700, 70}}, theme.title, 44, colors::kText,
              true);
    menu.mapButtons.emplace_back(item);
  }
}

// An accessory's pieces as pictures under `parent`, `scale` reference pixels a world unit, with
// the point `origin` (world units from the ball's centre, y up) at the parent's middle.
void drawAccessory(engine::Runtime& rt, engine::Object& parent, const std::vector<AccessoryPart>& pieces,
                   float scale, Vec2 origin = {}) {
  for (const AccessoryPart& piece : pieces) {
    // World y points up and the menu's y down, so the sign is turned on the next line. At 225
    // pixels a unit, a piece 0.4 above the origin lands at y -90. Pieces come lower layers first
    // and are added in that order, so upper ones cover them.
    const Vec2 at = (piece.at - origin) * scale;
    ui::picture(rt, piece.name, parent, {{0.5f, 0.5f}, {at.x, -at.y}, piece.sprite.size * scale},
                piece.sprite, piece.color);
  }
}

// The middle and the larger side of the box around an accessory's pieces, in world units.
std::pair<Vec2, float> extentOf(const std::vector<AccessoryPart>& pieces) {
  // Starting values far outside a piece's range, so that the first corner replaces them. The list
  // needs at least one piece: an empty one would give a side of -2e9 and with it a meaningless
  // scale.
  Vec2 low{1e9f, 1e9f}, high{-1e9f, -1e9f};
  for (const AccessoryPart& piece : pieces) {
    // A polygon's points are in units of its size; any other shape fills its size.
    const Sprite& sprite = piece.sprite;
    std::vector<Vec2> corners{sprite.size * -0.5f, sprite.size * 0.5f};
    if (sprite.shape == engine::Shape::Polygon) {
      corners.clear();
      for (Vec2 p : sprite.points) corners.push_back({p.x * sprite.size.x, p.y * sprite.size.y});
    }
    for (Vec2 corner : corners) {
      low = {std::min(low.x, piece.at.x + corner.x), std::min(low.y, piece.at.y + corner.y)};
      high = {std::max(high.x, piece.at.x + corner.x), std::max(high.y, piece.at.y + corner.y)};
    }
  }
  // A box of 0.4 by 0.2 at (0, 0.5) and one of 0.2 by 0.6 at (0, 0.9) together span x -0.2 to 0.2
  // and y 0.4 to 1.2: the middle is (0, 0.8) and the side 0.8, the larger of 0.4 and 0.8.
  return {(low + high) * 0.5f, std::max(high.x - low.x, high.y - low.y)};
}

void buildAccessoryTab(engine::Runtime& rt, engine::Object& card, UIController& menu) {
  engine::Object& panel = tabPanel(rt, card, "AccessoriesPanel", "AKSESUARLAR");
  menu.canvases[2] = panel;
  Ref<UIController> self(menu);
  engine::Object& slots = ui::group(rt, "AccessorySlots", panel, {{0.5f, 0}, {0, 560}, {960, 700}});
  const auto accessories = accessoryParts();
  for (int a = 0; a < kAccessories; ++a) {
    // Two to a row: a = 3 gets x = 260 + 440 = 700 and y = 150 + 330 = 480. The controller is
    // given a + 1, as accessories count from 1 there.
    const Vec2 at{260 + 440.0f * static_cast<float>(a % 2), 150 + 330.0f * static_cast<float>(a / 2)};
    engine::Object& item =
        entry(rt, slots, a, at, {360, 290}, selecting(self, &UIController::SelectAccesories, a + 1));
    // The accessory itself, as the ball wears it, fitted into the picture's square.
    constexpr float kPictureSize = 130;
    engine::Object& picture =
        ui::group(rt, "Picture", item, {{0.5f, 0.38f}, {0, 0}, {kPictureSize, kPictureSize}});
    const auto& pieces = accessories[static_cast<std::size_t>(a)];
    const auto [middle, side] = extentOf(pieces);
    // The longer side becomes exactly 130 pixels, and the accessory's middle lands in the middle
    // of the square: a side of 0.8 units gives 130 / 0.8 = 162.5 pixels a unit. One scale for both
    // axes keeps the proportions.
    drawAccessory(rt, picture, pieces, kPictureSize / side, middle);
    menu.accesoriesButtons.emplace_back(item);
  }
}

void buildShop(engine::Runtime& rt, engine::Object& canvas, UIController& menu,
               engine::Object& shopButtonRow) {
  engine::Object& shop = ui::cover(rt, "ShopPanel", canvas, colors::kShade);
  engine::Object& card = ui::card(rt, "ShopCard", shop, {{0.5f, 0.5f}, {0, 0}, {1000, 1600}}, colors::kCard);
  ui::label(rt, "ShopTitle", card, {{0.5f, 0}, {0, 90}, {900, 110}}, "MAĞAZA", 84, colors::kSun, true);
  ui::label(rt, "ShopHint", card, {{0.5f, 0}, {0, 180}, {940, 60}},
            "Kilitli öğeleri kısa bir reklam izleyerek aç.", 36, colors::kSoft);
  Ref<UIController> self(menu);
  engine::Object& tabs = ui::group(rt, "ShopTabs", card, {{0.5f, 0.5f}, {0, -40}, {900, 900}});
  const struct {
    const char* name;
    const char* caption;
    Operation open;
  } kTabs[] = {{"SkinsTab", "TOPLAR", &UIController::CharacterButton},
               {"WingsTab", "KANATLAR", &UIController::WingButton},
               {"AccessoriesTab", "AKSESUARLAR", &UIController::AccesoriesButton},
               {"MapsTab", "HARİTALAR", &UIController::MapButton}};
  for (int i = 0; i < 4; ++i) {
    ui::button(rt, kTabs[i].name, tabs, {{0.5f, 0}, {0, 120 + 220.0f * static_cast<float>(i)}, {700, 180}},
               kTabs[i].caption, colors::kSky, calling(self, kTabs[i].open), 56);
  }
  menu.buttons = tabs;
  buildSkinTab(rt, card, menu);
  buildMapTab(rt, card, menu);
  buildAccessoryTab(rt, card, menu);
  // The panels end at 1410 of the card's 1600 (middle 770, half height 640) and this button starts
  // at 1435, so an open tab does not cover it.
  ui::button(rt, "ShopBackButton", card, {{0.5f, 1}, {0, -100}, {480, 130}}, "GERİ", colors::kPlain,
             calling(self, &UIController::BackButton), 52);
  shop.setActive(false);
  menu.shop = shop;

  Ref<engine::Object> shopRef(shop);
  ui::button(
      rt, "ShopButton", shopButtonRow, {{0.5f, 0.5f}, {-340, 0}, {310, 150}}, "MAĞAZA", colors::kSky,
      [shopRef, self] {
        // The panel is switched on first, so Shop() runs with the shop already active. The two
        // Refs are tested apart, as they point at different objects.
        if (shopRef) shopRef->setActive(true);
        if (self) self->Shop();
      },
      44);
}

void buildRanking(engine::Runtime& rt, engine::Object& canvas, UIController& menu) {
  engine::Object& panel = ui::cover(rt, "RankingPanel", canvas, colors::kShade);
  engine::Object& card =
      ui::card(rt, "RankingCard", panel, {{0.5f, 0.5f}, {0, 0}, {960, 1500}}, colors::kCard);
  ui::label(rt, "RankingTitle", card, {{0.5f, 0}, {0, 100}, {900, 110}}, "SIRALAMA", 80, colors::kSun, true);
  // One row an entry: place, name and score on one line, columns placed by their left edge.
  account::RankingTableLook look;
  look.top = 210;
  look.rowHeight = 90;
  look.textSize = 40;
  look.leader = colors::kSun;
  look.podium = colors::kText;
  look.others = colors::kSoft;
  look.places = colors::kSoft;
  look.scores = colors::kText;
  account::RankCanvas& rank = account::buildRankingTable(rt, panel, card, look, hub::keys::kSkyhoopHighscore);
  ui::label(rt, "OwnLineCaption", card, {{0.5f, 1}, {0, -330}, {860, 50}}, "SENİN EN İYİ SKORUN", 36,
            colors::kSoft);
  // The player's own line stands apart from the table, so its two labels are made here and handed
  // to the RankCanvas that buildRankingTable() returned. Both start out empty.
  rank.playerText =
      ui::label(rt, "PlayerText", card, {{0.5f, 1}, {-200, -260}, {420, 70}}, "", 48, colors::kText, true);
  rank.scoreText =
      ui::label(rt, "PlayerScoreText", card, {{0.5f, 1}, {240, -260}, {300, 70}}, "", 48, colors::kSun, true);
  ui::button(rt, "RankingCloseButton", card, {{0.5f, 1}, {0, -110}, {500, 140}}, "KAPAT", colors::kPlain,
             calling(menu, &UIController::CloseRanking), 52);
  panel.setActive(false);
  menu.rankingMenu = panel;
}

// A hidden panel with a title, a message and one button.
engine::Object& notice(engine::Runtime& rt, engine::Object& canvas, std::string name, std::string title,
                       std::string text, std::string buttonName, std::string caption,
                       std::function<void()> press) {
  // Callers finish the panel by looking up Card, Message or the button by name and use the result
  // untested, so renaming one here means changing them too.
  engine::Object& panel = ui::cover(rt, std::move(name), canvas, colors::kShade);
  engine::Object& card = ui::card(rt, "Card", panel, {{0.5f, 0.5f}, {0, 0}, {900, 860}}, colors::kCard);
  ui::label(rt, "Title", card, {{0.5f, 0}, {0, 120}, {840, 110}}, std::move(title), 68, colors::kSun, true);
  ui::label(rt, "Message", card, {{0.5f, 0}, {0, 340}, {800, 300}}, std::move(text), 42, colors::kText);
  // `press` may be empty: a handler that has to hide the panel cannot be made before the panel
  // exists, so such callers set onClick afterwards.
  ui::button(rt, std::move(buttonName), card, {{0.5f, 1}, {0, -120}, {500, 140}}, std::move(caption),
             colors::kGo, std::move(press), 52);
  panel.setActive(false);
  return panel;
}

// The ball as the player has dressed it, drawn in the menu.
void buildPreview(engine::Runtime& rt, engine::Object& parent) {
  base::Settings& settings = rt.settings();
  // The ball this wide, with its wings, eye and accessory in proportion; a hat fits under the
  // title's line.
  constexpr float kDiameter = 180;
  constexpr float k = kDiameter / 220;  // the wings and the eye are laid out for a ball of 220
  const auto skins = skinLooks(kDiameter);
  const auto wings = wingLooks(200 * k);
  // Falls back to entry 0 for a number outside the list: with 12 balls a stored 14 or -1 gives 0.
  // The sign is tested first, since a negative number turned into size_t would be huge.
  const auto pick = [](int stored, std::size_t count) {
    return stored >= 0 && static_cast<std::size_t>(stored) < count ? static_cast<std::size_t>(stored) : 0;
  };
  const Look& skin = skins[pick(settings.getInt(keys::kSkin), skins.size())];
  const Look& wing = wings[pick(settings.getInt(keys::kWing), wings.size())];
  engine::Object& preview = ui::group(rt, "BallPreview", parent, {{0.5f, 0}, {0, 650}, {400, 300}});
  const Vec2 wingSize{200 * k, 100 * k};
  // The order of these pictures is their depth: far wing, body, near wing, eye, pupil, then the
  // accessory on top. The far wing is darkened to 80% to set it back.
  ui::picture(rt, "FarWing", preview, {{0.5f, 0.5f}, {-90 * k, -70 * k}, wingSize}, wing.sprite,
              {wing.color.r * 0.8f, wing.color.g * 0.8f, wing.color.b * 0.8f, 1});
  ui::picture(rt, "Body", preview, {{0.5f, 0.5f}, {0, 0}, {kDiameter, kDiameter}}, skin.sprite, skin.color);
  ui::picture(rt, "NearWing", preview, {{0.5f, 0.5f}, {-70 * k, -30 * k}, wingSize}, wing.sprite, wing.color);
  ui::picture(rt, "Eye", preview, {{0.5f, 0.5f}, {48 * k, -26 * k}, {46 * k, 46 * k}}, Sprite::circle(46 * k),
              Color::white());
  ui::picture(rt, "Pupil", preview, {{0.5f, 0.5f}, {56 * k, -26 * k}, {22 * k, 22 * k}},
              Sprite::circle(22 * k), Color::rgb(20, 20, 30));
  // What the ball wears in the round (the first accessory when none is stored), at this size.
  const auto accessories = accessoryParts();
  // Stored accessories count from 1, the list from 0. A stored 0 becomes -1, which pick() turns
  // into the first entry. The scale is 180 / 0.8 = 225 pixels a world unit.
  drawAccessory(rt, preview, accessories[pick(settings.getInt(keys::kAccessory) - 1, accessories.size())],
                kDiameter / kBallDiameter);
}

void buildMainMenu(engine::Runtime& rt, UIController& menu, engine::Object& shopRow,
                   hub::SceneLoader& loader) {
  // The row must already hang under the main menu group: that is how this function finds the
  // group.
  engine::Object& main = *shopRow.parent();
  Ref<UIController> self(menu);
  menu.nicknameText = ui::label(rt, "NicknameText", main, {{0, 0}, {290, 90}, {500, 70}},
                                hub::keys::kDefaultNickname, 44, kDeepText, true);
  engine::Object& soundOff = ui::button(rt, "SoundOffButton", main, {{1, 0}, {-160, 90}, {240, 100}},
                                        "SES: AÇIK", colors::kPlain, {}, 34)
                                 .object();
  engine::Object& soundOn = ui::button(rt, "SoundOnButton", main, {{1, 0}, {-160, 90}, {240, 100}},
                                       "SES: KAPALI", colors::kHot, {}, 34)
                                .object();
  // The two buttons share one spot and take turns. The caption tells the present state, the name
  // what a press does: SoundOffButton reads that the sound is on, and pressing it mutes. The scene
  // starts with that one.
  soundOn.setActive(false);
  const Ref<engine::Object> offRef(soundOff), onRef(soundOn);
  soundOff.get<engine::Button>()->onClick = [self, offRef, onRef] {
    if (self) self->MuteSound();
    if (offRef) offRef->setActive(false);
    if (onRef) onRef->setActive(true);
  };
  soundOn.get<engine::Button>()->onClick = [self, offRef, onRef] {
    if (self) self->OpenSound();
    if (onRef) onRef->setActive(false);
    if (offRef) offRef->setActive(true);
  };
  ui::label(rt, "Title", main, {{0.5f, 0}, {0, 330}, {1000, 200}}, "SKYHOOP", 160, colors::kSun, true);
  ui::label(rt, "Subtitle", main, {{0.5f, 0}, {0, 440}, {1000, 60}},
            "Kanatlı topu engellerin arasından uçur!", 40, kDeepText);
  buildPreview(rt, main);
  ui::label(rt, "HighscoreCaption", main, {{0.5f, 0}, {0, 830}, {800, 60}}, "EN YÜKSEK SKOR", 44, kDeepText,
            true);
  menu.highscoreText =
      ui::label(rt, "HighscoreText", main, {{0.5f, 0}, {0, 910}, {800, 110}}, "0", 100, kDeepText, true)
          .object();
  ui::button(rt, "PlayButton", main, {{0.5f, 0}, {0, 1060}, {640, 180}}, "OYNA", colors::kGo,
             calling(self, &UIController::StartGame), 96);
  // buildShop() adds the third button of this row, at -340: three buttons of 310 set 340 apart
  // leave gaps of 30.
  ui::button(rt, "RankingButton", shopRow, {{0.5f, 0.5f}, {0, 0}, {310, 150}}, "SIRALAMA", colors::kSky,
             calling(self, &UIController::OpenRanking), 44);
  ui::button(rt, "RewardsButton", shopRow, {{0.5f, 0.5f}, {340, 0}, {310, 150}}, "ÖDÜLLER", colors::kSky,
             calling(self, &UIController::OpenRewardsPanel), 44);
  ui::button(rt, "RegisterButton", main, {{0.5f, 0}, {-250, 1405}, {460, 110}}, "KAYDOL / GİRİŞ",
             colors::kSun, calling(self, &UIController::RegisterButton), 40, colors::kOnSun);
  ui::button(rt, "StorePageButton", main, {{0.5f, 0}, {250, 1405}, {460, 110}}, "BİZİ DEĞERLENDİR",
             colors::kPlain, calling(self, &UIController::OpenStorePage), 38);
  ui::button(rt, "InstagramButton", main, {{0.5f, 0}, {-250, 1530}, {460, 110}}, "BİZİ TAKİP ET",
             colors::kPlain, calling(self, &UIController::OpenInstagram), 38);
  Ref<hub::SceneLoader> loaderRef(loader);
  ui::button(
      rt, "LanedashButton", main, {{0.5f, 0}, {250, 1530}, {460, 110}}, "◀ LANEDASH", colors::kPlain,
      [loaderRef] {
        // A scene name for the loader, not the group called MainMenu that this scene builds.
        if (loaderRef) loaderRef->goToScene("MainMenu");
      },
      40);
  // It opens the question built with the panels (buildResetQuestion), drawn over the menu.
  ui::button(rt, "ResetButton", main, {{0.5f, 1}, {0, -(ui::kBannerHeight + 80)}, {400, 80}},
             "AYARLARI SIFIRLA", colors::kHot, {}, 30);
}

// The reset erases the bests, every unlocked item and the sign-in of the device, so a stray tap
// on its button only asks; once confirmed, the menu is loaded again and shows the fresh install.
void buildResetQuestion(engine::Runtime& rt, engine::Object& canvas, engine::Object& main,
                        UIController& menu) {
  engine::Object& question =
      notice(rt, canvas, "ResetPanel", "Her şey silinsin mi?",
             "Rekorların, açtığın toplar, kanatlar ve haritalar ile bu cihazdaki girişin silinir.",
             "ResetCancelButton", "VAZGEÇ", {});
  engine::Object& card = *question.findChild("Card");
  card.findChild("ResetCancelButton")->get<engine::Button>()->onClick = ui::hiding(question);
  Ref<UIController> self(menu);
  ui::button(
      rt, "ResetConfirmButton", card, {{0.5f, 1}, {0, -280}, {500, 140}}, "SIFIRLA", colors::kHot,
      [&rt, self] {
        if (!self) return;
        // The reset must come before the reload, since the rebuilt scene reads the settings again
        // for the picture of the ball. With the controller gone nothing would be erased, so the
        // reload is skipped as well.
        self->ResetPerfs();
        rt.reloadScene();
      },
      52);
  // Needs buildMainMenu() to have run: the button is made there, without a handler.
  main.findChild("ResetButton")->get<engine::Button>()->onClick = ui::showing(question);
}
}  // namespace

void buildMenuScene(engine::Runtime& rt) {
  auto& camera = rt.createObject("Main Camera").add<engine::Camera>();
  camera.backgroundColor = Color::rgb(92, 170, 235);
  engine::Object& canvas = ui::canvas(rt, "Canvas");
  ui::picture(rt, "Sun", canvas, {{1, 0}, {-130, 650}, {200, 200}}, Sprite::circle(200),
              {1, 0.86f, 0.35f, 0.9f});
  ui::picture(rt, "Hills", canvas, {{0.5f, 1}, {0, -80}, {1500, 420}}, Sprite::circle(1500),
              Color::rgb(96, 180, 96));

  auto& menu = rt.createObject("UIController").add<UIController>();
  auto& loader = rt.createObject("SceneLoader").add<hub::SceneLoader>();
  engine::Object& main = ui::group(rt, "MainMenu", canvas, {{0.5f, 0.5f}, {0, 0}, {1080, 1920}});
  menu.mainMenu = main;
  engine::Object& row = ui::group(rt, "MenuButtons", main, {{0.5f, 0}, {0, 1250}, {1040, 160}});
  buildMainMenu(rt, menu, row, loader);

  // The panels come after the menu's controls: drawn over them, they take the presses.
  Ref<UIController> self(menu);
  buildShop(rt, canvas, menu, row);
  buildRanking(rt, canvas, menu);
  menu.rewardsPanel = notice(rt, canvas, "RewardsPanel", "ÖDÜLLER", "", "RewardsCloseButton", "KAPAT",
                             calling(self, &UIController::CloseRewardsPanel));
  // The message was left empty above for showPrizes() to fill; the path through Card to Message is
  // the one notice() lays down.
  account::showPrizes(*menu.rewardsPanel->findChild("Card")->findChild("Message"));
  engine::Object& signedIn = notice(rt, canvas, "ZatenGirisYaptinPanel", "Zaten giriş yaptın!",
                                    "Hesabınla oynuyorsun; yeni rekorların sıralamaya gönderilir.",
                                    "ZatenGirisKapatButton", "TAMAM", {});
  signedIn.findChild("Card")->findChild("ZatenGirisKapatButton")->get<engine::Button>()->onClick =
      ui::hiding(signedIn);
  // Sits above the closing button: 280 from the bottom against its 120, both 140 high, leaves 20
  // between them. The lambda holds the runtime by reference, so the runtime must outlive the
  // button.
  ui::button(
      rt, "SignOutButton", *signedIn.findChild("Card"), {{0.5f, 1}, {0, -280}, {500, 140}}, "ÇIKIŞ YAP",
      colors::kSky, [&rt] { account::signOutAndReload(rt); }, 52);
  menu.zatenGirisYaptinPanel = signedIn;
  buildResetQuestion(rt, canvas, main, menu);
  // Made last, so it lies over the other panels when shown. notice() returns it hidden, and the
  // controller gets it through popUpMenu.
  menu.popUpMenu =
      notice(rt, canvas, "PopUpMenu", "Hoş geldin!",
             "Ekrana dokunarak topu uçur. Yıldızlar puan, kalkan engelleri kırar, elmas puanları "
             "katlar. Mağazada yeni toplar, kanatlar ve haritalar seni bekliyor!",
             "PopUpCloseButton", "BAŞLAYALIM", calling(self, &UIController::PopUpClose));
}

}  // namespace skyhoop
