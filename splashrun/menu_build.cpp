/*
 * Builds the Splashrun interface in code, under one canvas, and hands the run manager references
 * to the parts it later shows, hides or fills. buildInterface calls one builder for each area, and
 * their order matters because later objects lie over earlier ones. Most panels are filled first,
 * then switched off and stored in a manager field, where they wait to be shown. Button actions
 * hold Refs to their targets and look them up when pressed, so a press after the target is gone
 * does nothing. The texts given here are mostly placeholders: the manager's start() and update()
 * write the real best score, nickname, balloon count and countdown.
 */
#include "splashrun/menu_build.h"

#include <string>

#include "account/prize_label.h"
#include "account/rank_canvas.h"
#include "account/ranking_table.h"
#include "account/sign_out.h"
#include "engine/render/animator.h"
#include "engine/runtime.h"
#include "hub/scene_loader.h"
#include "hub/settings_keys.h"
#include "splashrun/cost_manager_script.h"
#include "splashrun/level_manager_script.h"
#include "splashrun/plate_follows_text.h"
#include "splashrun/player_script.h"
#include "splashrun/tags.h"
#include "splashrun/ui_build.h"

namespace splashrun {

namespace {
using engine::Color;
using engine::Object;
using engine::Ref;
using ui::kBannerHeight;
using ui::Place;
namespace colors = ui::colors;

using ManagerOp = void (Level_Manager_Script::*)();

// A button action that calls an operation of the run manager while it exists.
std::function<void()> call(Level_Manager_Script& manager, ManagerOp op) {
  // The action outlives this call inside the button, so it captures a Ref that can turn empty
  // rather than the plain reference it was given.
  return [m = Ref<Level_Manager_Script>(manager), op] {
    if (m) (m.get()->*op)();
  };
}

// Sets a fixed state instead of toggling, so pressing twice does no harm. The close buttons below
// use it with false.
std::function<void()> showing(Object& object, bool shown) {
  return [o = Ref<Object>(object), shown] {
    if (o) o->setActive(shown);
  };
}

// The index 0 to 5 ties everything about a bonus character together: its name and colour here, its
// menu button, its preview and its in-run button. Reordering one of these lists means reordering
// them all.
const char* const kBonusNames[] = {"ROBOT", "KRAL", "NİNJA", "CANAVAR", "ASTRONOT", "DEV"};
// Dark enough that their white captions read (at least 3:1).
const Color kBonusColors[] = {Color::rgb(95, 105, 125), Color::rgb(200, 40, 60),  Color::rgb(40, 40, 50),
                              Color::rgb(50, 130, 40),  Color::rgb(40, 110, 210), Color::rgb(200, 95, 20)};

// The score, the balloon counter and the pause button: shown from the play button on, so the
// menu and the selection screen keep the top of the screen, and a lost focus pauses only a run.
// Every text of a run sits on a dark plate of its own: the world behind it may be sky, road or a
// white wall, and the plate keeps it readable on each. Top row: balloons, score, pause; under
// it, in the middle, the bonus countdown, the balloons a duel still needs and the warning; on
// the right, under the pause button, the power-ups.
void buildRunHud(engine::Runtime& rt, Object& canvas, Level_Manager_Script& m) {
  // A place is given as anchor, offset and size. The anchor is a fraction of the parent, with y
  // running downward, and the offset leads from there to the element's centre. The score card
  // below, at {0.5, 0} with offset 120 and height 150, thus spans 45 to 195 from the top.
  Object& hud = ui::group(rt, "Run_Hud", canvas, {{0.5f, 0.5f}, {0, 0}, {1080, 1920}});
  Object& scoreCard =
      ui::panel(rt, "ScoreCard", hud, {{0.5f, 0}, {0, 120}, {440, 150}}, colors::kPlate).object();
  // The manager keeps the object here, not the label; its setLabel looks the Label up on that
  // object each time the score changes.
  m.HighScore_Text = ui::label(rt, "HighScore_Text", scoreCard, {{0.5f, 0.5f}, {0, 0}, {420, 140}}, "0", 110,
                               colors::kText, true)
                         .object();
  Object& balloons =
      ui::panel(rt, "BalloonCard", hud, {{0, 0}, {170, 120}, {260, 110}}, colors::kPlate).object();
  ui::label(rt, "BalloonIcon", balloons, {{0, 0.5f}, {55, 0}, {90, 90}}, "●", 80, colors::kWater, true);
  // The 15 matches the stock that the manager's start() hands out, and start() rewrites this label
  // through showBalloonCount anyway.
  m.Water_Baloon_Count_Text = ui::label(rt, "Water_Baloon_Count_Text", balloons,
                                        {{0, 0.5f}, {165, 0}, {160, 90}}, "15", 64, colors::kText, true)
                                  .object();
  ui::button(rt, "PauseButton", hud, {{1, 0}, {-100, 120}, {130, 130}}, "II", colors::kQuiet,
             call(m, &Level_Manager_Script::Pause), 60);
  // Switching off the group hides the score, the balloons and the pause button in one go, and the
  // manager needs only Run_Hud to bring them back.
  hud.setActive(false);
  m.Run_Hud = hud;
}

// A label on a plate of its own; the label is what the game fills, the plate is what it shows.
Object& platedLabel(engine::Runtime& rt, std::string name, Object& parent, Place place, std::string text,
                    float fontSize, Color color, engine::Label** made = nullptr) {
  // The plate's name is made from a copy of name first, because the label below moves the string
  // away; swapping the two would leave the plate with an unreliable name.
  Object& plate = ui::panel(rt, name + "_Plate", parent, place, colors::kPlate).object();
  // Lets touches pass through, so a plate over the road does not swallow the player's swipes.
  plate.get<engine::Image>()->blocksPointer = false;
  engine::Label& label = ui::label(rt, std::move(name), plate, {{0.5f, 0.5f}, {0, 0}, place.size},
                                   std::move(text), fontSize, color, true);
  if (made) *made = &label;
  // The plate is returned because hiding it hides the label as well. A caller that has to fill the
  // text asks for the label through made.
  return plate;
}

void buildHud(engine::Runtime& rt, Object& canvas, Level_Manager_Script& m) {
  buildRunHud(rt, canvas, m);
  // The bonus countdown: a bright bar on a dark track, a meter rather than a slider.
  Object& timer =
      ui::panel(rt, "Bonus_Timer_Object", canvas, {{0.5f, 0}, {0, 240}, {480, 56}}, colors::kPlate).object();
  timer.get<engine::Image>()->blocksPointer = false;
  // The bar is 24 smaller than its track in both directions, 456 by 32 inside 480 by 56, which
  // leaves a dark rim of 12 all round.
  Object& bar = ui::group(rt, "Bonus_Timer_Fill", timer, {{0.5f, 0.5f}, {0, 0}, {456, 32}});
  auto& fill = bar.add<engine::Image>();
  fill.color = colors::kSun;
  // The sprite is made at the bar's own size; change the two together.
  fill.sprite = engine::Sprite::rounded({456, 32}, 0.5f);
  fill.fillMethod = engine::FillMethod::Horizontal;
  timer.setActive(false);
  // Two references for two uses: the object to show and hide the whole meter, the image to set how
  // much of it is filled.
  m.Bonus_Timer_Object = timer;
  m.Bonus_Timer_Fill = fill;

  engine::Label* need = nullptr;
  // Shown while a duel asks for balloons: the label is emptied between throws, and the plate
  // goes with it.
  Object& needPlate = platedLabel(rt, "Need_Water_Text", canvas, {{0.5f, 0}, {0, 340}, {260, 120}}, "", 96,
                                  colors::kWater, &need);
  // The tag goes on the label's object, not on the plate, so a search for it finds the object that
  // holds the text.
  need->object().setTag(tags::kNeedWaterText);
  // The plate is not switched off here, unlike the fixed-text ones: it follows its label, which
  // starts out empty.
  needPlate.add<Plate_Follows_Text>().text = *need;
  Object& error = platedLabel(rt, "Baloon_Error", canvas, {{0.5f, 0}, {0, 460}, {820, 90}},
                              "BALONUN KALMADI!", 60, colors::kAlarm);
  // This text is fixed, so there is nothing to follow; the manager shows and hides the plate
  // itself.
  error.setActive(false);
  m.Baloon_Error = error;
  engine::Label* bonusText = nullptr;
  Object& bonusPlate = platedLabel(rt, "Bonus_HighScore_Texts", canvas, {{0.5f, 0.4f}, {0, 0}, {360, 160}},
                                   "", 120, colors::kSun, &bonusText);
  bonusText->object().add<engine::Animator>().defaultState = "Empty";
  bonusPlate.add<Plate_Follows_Text>().text = *bonusText;
  // The label's object is handed over, not the plate, because the text changes and
  // Plate_Follows_Text looks after the plate. The magnet and boots signs below have fixed texts,
  // so there the manager gets the plate.
  m.Bonus_HighScore_Texts = bonusText->object();

  Object& magnet =
      platedLabel(rt, "Magnet", canvas, {{1, 0}, {-150, 240}, {260, 64}}, "MIKNATIS", 36, colors::kAlarm);
  magnet.setActive(false);
  m.Magnet = magnet;
  // Sits 80 below the magnet sign. Both are 64 high, which leaves a gap of 16, so the two
  // power-ups can show at the same time.
  Object& boots =
      platedLabel(rt, "Jump_Boots", canvas, {{1, 0}, {-150, 320}, {260, 64}}, "ZIPLAYICI", 36, colors::kGood);
  boots.setActive(false);
  m.Jump_Boots = boots;

  // All six buttons share one spot at the lower right and start switched off, so at most one is
  // meant to show at a time. The centre lies 130 above the banner and the button is 180 high,
  // which keeps its lower edge 40 clear of the banner.
  for (int i = 0; i < 6; ++i) {
    Object& button = ui::button(
                         rt, "Bonus_Character_" + std::to_string(i + 1), canvas,
                         {{1, 1}, {-170, -(kBannerHeight + 130)}, {280, 180}},
                         std::string("BONUS\n") + kBonusNames[i], kBonusColors[i],
                         [mr = Ref<Level_Manager_Script>(m), i] {
                           if (mr) mr->Bonus_Character(i);
                         },
                         40)
                         .object();
    button.setActive(false);
    // Added in loop order, so position i in the list is the button that calls Bonus_Character(i),
    // although the object names count from 1.
    m.Bonus_Character_Buttons.emplace_back(button);
  }

  // Over the sky, clear of the runner the hint talks about.
  Object& tutorial =
      ui::panel(rt, "Tutorial_Image", canvas, {{0.5f, 0.3f}, {0, 0}, {940, 420}}, colors::kShade).object();
  // The hint asks for swipes, so its own panel must not catch them.
  tutorial.get<engine::Image>()->blocksPointer = false;
  ui::label(rt, "TutorialArrows", tutorial, {{0.5f, 0.3f}, {0, 0}, {900, 150}}, "◀  ▲  ▼  ▶", 110,
            colors::kSun, true);
  // The wording is chosen once, when the interface is built: with a touch screen it speaks of
  // swiping only, otherwise it adds the arrow keys.
  ui::label(rt, "TutorialText", tutorial, {{0.5f, 0.72f}, {0, 0}, {900, 170}},
            rt.input().hasTouchScreen() ? "Sola, sağa, yukarı ve aşağı kaydır!"
                                        : "Sola, sağa, yukarı ve aşağı kaydır\nya da ok tuşlarına bas!",
            46, colors::kText, true);
  tutorial.setActive(false);
  m.Tutorial_Image = tutorial;
}

void buildShop(engine::Runtime& rt, Object& canvas, Level_Manager_Script& m, Cost_Manager_Script& selector) {
  // The centre lies 300 above the banner and the card is 560 high, so its lower edge ends 20 above
  // the banner.
  Object& shop = ui::panel(rt, "Shop_Panel", canvas, {{0.5f, 1}, {0, -(kBannerHeight + 300)}, {1000, 560}},
                           colors::kCard)
                     .object();
  const Ref<Cost_Manager_Script> s(selector);
  // Does for the selector what call() does for the run manager, which takes only that class's
  // member functions. The Ref is copied into each action, so the actions stay valid after this
  // builder returns.
  const auto op = [s](void (Cost_Manager_Script::*f)()) {
    return [s, f] {
      if (s) (s.get()->*f)();
    };
  };
  ui::label(rt, "CharacterCaption", shop, {{0.5f, 0}, {0, 40}, {600, 44}}, "KARAKTER", 30, colors::kDim,
            true);
  // Left empty here; the selector keeps the label and fills in the name of the character on show.
  // The city label below works the same way.
  selector.CharacterName_Text =
      ui::label(rt, "CharacterName", shop, {{0.5f, 0}, {0, 95}, {560, 66}}, "", 50, colors::kText, true);
  ui::button(rt, "CharacterLeft", shop, {{0, 0}, {110, 75}, {150, 110}}, "◀", colors::kWater,
             op(&Cost_Manager_Script::ToogleLeft_Character), 60);
  ui::button(rt, "CharacterRight", shop, {{1, 0}, {-110, 75}, {150, 110}}, "▶", colors::kWater,
             op(&Cost_Manager_Script::ToogleRight_Character), 60);
  ui::label(rt, "CityCaption", shop, {{0.5f, 0}, {0, 195}, {600, 44}}, "ŞEHİR", 30, colors::kDim, true);
  selector.CityName_Text =
      ui::label(rt, "CityName", shop, {{0.5f, 0}, {0, 250}, {560, 66}}, "", 50, colors::kText, true);
  ui::button(rt, "CityLeft", shop, {{0, 0}, {110, 230}, {150, 110}}, "◀", colors::kWater,
             op(&Cost_Manager_Script::ToogleLeft_City), 60);
  ui::button(rt, "CityRight", shop, {{1, 0}, {-110, 230}, {150, 110}}, "▶", colors::kWater,
             op(&Cost_Manager_Script::ToogleRight_City), 60);
  // The select button needs both objects: the selector takes the choice first, then the manager's
  // Play_Panel is shown. Play_Panel is read at the press, not now, so a later change of that field
  // is respected.
  const Ref<Level_Manager_Script> mr(m);
  ui::button(
      rt, "SelectButton", shop, {{0.5f, 1}, {0, -100}, {520, 140}}, "SEÇ", colors::kGood,
      [s, mr] {
        if (s) s->Select_Object();
        if (mr && mr->Play_Panel) mr->Play_Panel->setActive(true);
      },
      60);
  shop.setActive(false);
  m.Shop_Panel = shop;
}

// Builds two separate covers: the ranking itself and the question that offers a video in exchange
// for seeing it. Both start switched off.
void buildRanking(engine::Runtime& rt, Object& canvas, Level_Manager_Script& m) {
  Object& panel = ui::cover(rt, "RankPanel", canvas, colors::kShade).object();
  Object& card =
      ui::panel(rt, "RankCard", panel, {{0.5f, 0.5f}, {0, 0}, {960, 1400}}, colors::kCard).object();
  ui::label(rt, "RankTitle", card, {{0.5f, 0}, {0, 100}, {900, 100}}, "SIRALAMA", 80, colors::kSun, true);
  // One row an entry: place, name and score on one line, columns placed by their left edge.
  account::RankingTableLook look;
  // The columns fit the 960 wide card with a margin of 60 on either side: places run from 60 to
  // 150, names start at 160, and scores run from 680 to 900. Names therefore have 520 before they
  // reach the scores, so widening one column means moving the next.
  look.top = 200;
  look.rowHeight = 80;
  look.textSize = 42;
  look.placesLeft = 60;
  look.placesWidth = 90;
  look.namesLeft = 160;
  look.scoresLeft = 680;
  look.scoresWidth = 220;
  look.leader = colors::kSun;
  look.podium = colors::kText;
  look.others = colors::kDim;
  look.places = colors::kDim;
  look.scores = colors::kText;
  // The settings key tells the table which game's best score it deals with; it is the same key the
  // run manager reads and writes.
  account::RankCanvas& rank =
      account::buildRankingTable(rt, card, card, look, hub::keys::kSplashrunHighscore);
  ui::label(rt, "OwnLineCaption", card, {{0.5f, 1}, {0, -330}, {860, 50}}, "SENİN EN İYİ SKORUN", 36,
            colors::kDim);
  // The player's own line is built here, outside the table's rows, and handed to the rank canvas,
  // which has to have both labels to fill it.
  rank.playerText =
      ui::label(rt, "PlayerText", card, {{0.5f, 1}, {-200, -260}, {420, 70}}, "", 48, colors::kText, true);
  rank.scoreText =
      ui::label(rt, "PlayerScoreText", card, {{0.5f, 1}, {240, -260}, {300, 70}}, "", 48, colors::kSun, true);
  const Ref<Level_Manager_Script> mr(m);
  // Closing also switches the menu on again, so the menu may be hidden while the ranking is open.
  ui::button(
      rt, "RankCloseButton", card, {{0.5f, 1}, {0, -110}, {500, 140}}, "KAPAT", colors::kQuiet,
      [p = Ref<Object>(panel), mr] {
        if (p) p->setActive(false);
        if (mr && mr->MenuPanel) mr->MenuPanel->setActive(true);
      },
      52);
  panel.setActive(false);
  m.RankPanel = panel;

  Object& askPanel = ui::cover(rt, "rankForWatchAdPanel", canvas, colors::kShade).object();
  Object& askCard =
      ui::panel(rt, "AskCard", askPanel, {{0.5f, 0.5f}, {0, 0}, {900, 600}}, colors::kCard).object();
  ui::label(rt, "AskText", askCard, {{0.5f, 0.3f}, {0, 0}, {840, 200}}, "Sıralamayı görmek için\nreklam izle",
            52, colors::kText, true);
  ui::button(rt, "AskYes", askCard, {{0.5f, 1}, {-200, -120}, {340, 140}}, "İZLE", colors::kGood,
             call(m, &Level_Manager_Script::yesWatchAdForRankButton), 52);
  // Declining needs no manager: it only hides this question and leaves the menu as it was.
  ui::button(rt, "AskNo", askCard, {{0.5f, 1}, {200, -120}, {340, 140}}, "VAZGEÇ", colors::kQuiet,
             showing(askPanel, false), 52);
  askPanel.setActive(false);
  m.rankForWatchAdPanel = askPanel;
}

void buildPrizes(engine::Runtime& rt, Object& canvas, Level_Manager_Script& m) {
  Object& panel = ui::cover(rt, "oneToTenPrizesPanel", canvas, colors::kShade).object();
  Object& card =
      ui::panel(rt, "PrizesCard", panel, {{0.5f, 0.5f}, {0, 0}, {960, 1400}}, colors::kCard).object();
  ui::label(rt, "PrizesTitle", card, {{0.5f, 0}, {0, 100}, {900, 100}}, "ÖDÜLLER", 80, colors::kSun, true);
  account::showPrizes(
      ui::label(rt, "PrizesHint", card, {{0.5f, 0}, {0, 190}, {900, 60}}, "", 36, colors::kDim).object(),
      account::PrizeLabel::Part::Summary);
  Object& parent = ui::group(rt, "prizesParent", card, {{0.5f, 1}, {0, -330}, {860, 160}});
  // The ten labels lie on top of each other in one group, all switched off, so only one should be
  // on at a time. They are added in order of place, so child i belongs to place i + 1.
  for (int place = 1; place <= 10; ++place) {
    Object& prize =
        ui::label(rt, "Prize", parent, {{0.5f, 0.5f}, {0, 0}, {860, 160}}, "", 60, colors::kText, true)
            .object();
    account::showPrizes(prize, account::PrizeLabel::Part::Place, place);
    prize.setActive(false);
  }
  // Two rows of five. For i = 7 the column is 2 and the row is 1, which gives x = 120 + 2 * 180 =
  // 480 and y = 330 + 180 = 510. The last column is centred at 840 and ends at 915, inside the 960
  // wide card.
  for (int i = 0; i < 10; ++i) {
    const float x = 120 + static_cast<float>(i % 5) * 180;
    const float y = 330 + static_cast<float>(i / 5) * 180;
    ui::button(
        rt, "PrizeButton" + std::to_string(i + 1), card, {{0, 0}, {x, y}, {150, 150}}, std::to_string(i + 1),
        colors::kWater,
        [mr = Ref<Level_Manager_Script>(m), p = Ref<Object>(parent), i] {
          // The old prize is hidden before the manager handles the press. The other way round,
          // this loop would switch off again whatever the manager had just shown in the group.
          if (p) {
            for (Object* child : p->children()) child->setActive(false);
          }
          if (mr) mr->PrizeButtons(i);
        },
        56);
  }
  ui::button(rt, "PrizesCloseButton", card, {{0.5f, 1}, {0, -110}, {500, 140}}, "KAPAT", colors::kQuiet,
             showing(panel, false), 52);
  panel.setActive(false);
  m.oneToTenPrizesPanel = panel;
  m.prizesParent = parent;
}

void buildMenu(engine::Runtime& rt, Object& canvas, Level_Manager_Script& m) {
  Object& menu = ui::group(rt, "Play_Panel", canvas, {{0.5f, 0.5f}, {0, 0}, {1080, 1920}});
  ui::label(rt, "Title", menu, {{0.5f, 0}, {0, 300}, {1000, 160}}, "SPLASHRUN", 130, colors::kText, true);
  Object& info = ui::panel(rt, "InfoCard", menu, {{0.5f, 0}, {0, 520}, {900, 250}}, colors::kShade).object();
  ui::label(rt, "BestCaption", info, {{0.5f, 0}, {-150, 50}, {400, 60}}, "EN YÜKSEK", 40, colors::kDim, true);
  // The zero and the nickname below are stand-by texts: the manager's start() replaces them with
  // the stored best and the stored user name.
  m.High_Score_Index_Text = ui::label(rt, "High_Score_Index_Text", info, {{0.5f, 0}, {150, 50}, {300, 70}},
                                      "0", 56, colors::kSun, true);
  m.nicknameText = ui::label(rt, "nicknameText", info, {{0.5f, 0}, {0, 115}, {800, 60}}, "PLAYER", 46,
                             colors::kText, true);
  ui::label(rt, "TimerCaption", info, {{0.5f, 0}, {0, 170}, {800, 40}}, "YARIŞMANIN BİTMESİNE", 28,
            colors::kDim);
  // Stays empty until the manager's update() copies the remaining time into it; that happens only
  // while a TimeManager exists.
  m.newGameTimerText =
      ui::label(rt, "newGameTimerText", info, {{0.5f, 0}, {0, 215}, {880, 50}}, "", 32, colors::kSun, true);

  ui::button(rt, "PlayButton", menu, {{0.5f, 1}, {0, -700}, {560, 170}}, "OYNA", colors::kGood,
             call(m, &Level_Manager_Script::Click_Play_Button), 86);
  ui::button(rt, "ShopButton", menu, {{0.5f, 1}, {-265, -530}, {500, 140}}, "KARAKTER & ŞEHİR",
             colors::kWater, call(m, &Level_Manager_Script::Click_Shop_Button), 40);
  ui::button(rt, "RankButton", menu, {{0.5f, 1}, {265, -530}, {500, 140}}, "SIRALAMA", colors::kWater,
             call(m, &Level_Manager_Script::RankButton), 44);
  m.Yarisma_Button = ui::button(rt, "Yarisma_Button", menu, {{0.5f, 1}, {-265, -370}, {500, 140}}, "YARIŞMA",
                                colors::kSun, call(m, &Level_Manager_Script::Click_Yarisma_Button), 44)
                         .object();
  // Takes exactly the place of the competition button above, so the two are alternatives and this
  // one starts switched off. Inside the 500 wide group the prizes button covers 0 to 360 and the
  // way back 380 to 500.
  Object& prizes = ui::group(rt, "Odul_Button", menu, {{0.5f, 1}, {-265, -370}, {500, 140}});
  ui::button(rt, "OdullerButton", prizes, {{0, 0.5f}, {180, 0}, {360, 140}}, "ÖDÜLLER", colors::kSun,
             call(m, &Level_Manager_Script::OdullerButton), 44);
  ui::button(rt, "ReturnBackButton", prizes, {{1, 0.5f}, {-60, 0}, {120, 140}}, "↩", colors::kQuiet,
             call(m, &Level_Manager_Script::return_back), 50);
  prizes.setActive(false);
  m.Odul_Button = prizes;
  ui::button(rt, "RegisterButton", menu, {{0.5f, 1}, {265, -370}, {500, 140}}, "KAYDOL", colors::kQuiet,
             call(m, &Level_Manager_Script::RegisterButton), 44);
  // The caption names the present state and the press does the opposite: the button that reads as
  // sound on calls Close_Voice. Its counterpart lies on the same spot, so just one of the two
  // should be switched on.
  m.Voice_Turn_On = ui::button(rt, "Voice_Turn_On", menu, {{0, 0}, {100, 110}, {140, 130}}, "SES\nAÇIK",
                               colors::kQuiet, call(m, &Level_Manager_Script::Close_Voice), 30)
                        .object();
  Object& voiceOff = ui::button(rt, "Voice_Turn_Off", menu, {{0, 0}, {100, 110}, {140, 130}}, "SES\nKAPALI",
                                colors::kDanger, call(m, &Level_Manager_Script::Open_Voice), 30)
                         .object();
  voiceOff.setActive(false);
  m.Voice_Turn_Off = voiceOff;
  ui::button(rt, "InstagramButton", menu, {{1, 0}, {-100, 110}, {140, 130}}, "@", colors::kQuiet,
             call(m, &Level_Manager_Script::OpenInstagram), 60);
  ui::button(
      rt, "LanedashButton", menu, {{1, 0}, {-280, 110}, {180, 130}}, "◀\nLANEDASH", colors::kQuiet,
      [&rt] {
        // The time scale is set on the runtime, not on this scene, so it is put back to 1 before
        // leaving. The action holds a plain reference to the runtime, which therefore has to
        // outlive the button.
        rt.setTimeScale(1);
        rt.loadScene("MainMenu");
      },
      26);

  // The bonus characters, each behind a rewarded video.
  Object& adds =
      ui::panel(rt, "Adds_Panel", menu, {{0.5f, 0}, {0, 1020}, {1000, 210}}, colors::kShade).object();
  ui::label(rt, "AddsCaption", adds, {{0.5f, 0}, {0, 36}, {900, 50}}, "BONUS KARAKTER (REKLAM İZLE)", 36,
            colors::kSun, true);
  // Six buttons of 154 at steps of 162 leave gaps of 8. The first is centred at 95 and the last at
  // 95 + 5 * 162 = 905, so the row runs from 18 to 982 inside the 1000 wide panel; a seventh would
  // not fit.
  for (int i = 0; i < 6; ++i) {
    ui::button(
        rt, "Bonus_Character_Button_" + std::to_string(i + 1), adds,
        {{0, 0}, {95 + static_cast<float>(i) * 162, 135}, {154, 120}}, kBonusNames[i], kBonusColors[i],
        [mr = Ref<Level_Manager_Script>(m), i] {
          if (mr) mr->Bonus_Character_Button(i);
        },
        22);
  }
  // A child of the menu, so it disappears with the menu without being switched off itself.
  m.Adds_Panel = adds;
  // Play_Panel and MenuPanel are one and the same object: hiding it through either field hides it
  // for both.
  m.Play_Panel = menu;
  m.MenuPanel = menu;

  // The chosen runner's card while no bonus character is previewed, and the six previews.
  m.Main_Character_Preview = ui::label(rt, "Main_Character_Preview", canvas,
                                       {{0.5f, 0.5f}, {0, 150}, {700, 70}}, "", 40, colors::kText, true)
                                 .object();
  // The previews hang on the canvas, not on the menu, so they can stay visible while the menu is
  // switched off. They share one spot and start hidden.
  for (int i = 0; i < 6; ++i) {
    Object& preview = ui::panel(rt, std::string("Bonus_Preview_") + kBonusNames[i], canvas,
                                {{0.5f, 0.4f}, {0, 0}, {700, 420}}, kBonusColors[i])
                          .object();
    ui::label(rt, "PreviewName", preview, {{0.5f, 0.35f}, {0, 0}, {660, 140}}, kBonusNames[i], 110,
              colors::kText, true);
    ui::label(rt, "PreviewHint", preview, {{0.5f, 0.75f}, {0, 0}, {660, 120}},
              "Koşuda dokun: bir dakika\nher engeli uçur!", 40, colors::kText, true);
    preview.setActive(false);
    // The position in this list must match the index that Bonus_Character_Button receives, which
    // the common loop order ensures.
    m.Bonus_Preview_Characters.emplace_back(preview);
  }
  // The video that gives the previewed character, and a way back to the menu without it.
  Object& choice = ui::group(rt, "Watch_Adds_Choice", canvas, {{0.5f, 0.5f}, {0, 0}, {1080, 1920}});
  ui::button(rt, "Watch_Adds_Button", choice, {{0.5f, 0.62f}, {0, 0}, {700, 170}}, "REKLAM İZLE VE AL",
             colors::kGood, call(m, &Level_Manager_Script::Watch_Adds), 52);
  ui::button(rt, "Bonus_CloseButton", choice, {{0.5f, 0.62f}, {0, 190}, {500, 130}}, "VAZGEÇ", colors::kQuiet,
             call(m, &Level_Manager_Script::Cancel_Bonus_Choice), 44);
  choice.setActive(false);
  // Despite its name, the field gets the whole group, so the video button and the way back show
  // and hide together. Storing only the button would leave the other one behind on the screen.
  m.Watch_Adds_Button = choice;
}

// Offers two ways to go on, one direct and one through a video, and two ways out: a restart and
// the main menu.
void buildPause(engine::Runtime& rt, Object& canvas, Level_Manager_Script& m) {
  Object& panel = ui::cover(rt, "Pause_Panel", canvas, colors::kShade).object();
  Object& card =
      ui::panel(rt, "PauseCard", panel, {{0.5f, 0.5f}, {0, 0}, {860, 980}}, colors::kCard).object();
  ui::label(rt, "PauseTitle", card, {{0.5f, 0}, {0, 120}, {800, 110}}, "DURAKLATILDI", 76, colors::kText,
            true);
  ui::button(rt, "Continue_Game_OnPause", card, {{0.5f, 0}, {0, 330}, {620, 160}}, "DEVAM ET", colors::kGood,
             call(m, &Level_Manager_Script::Continue_Game_OnPause), 60);
  ui::button(rt, "continue_game", card, {{0.5f, 0}, {0, 520}, {620, 150}}, "REKLAM İZLE VE DEVAM ET",
             colors::kWater, call(m, &Level_Manager_Script::continue_game), 38);
  ui::button(rt, "Pause_Restart", card, {{0.5f, 0}, {0, 700}, {620, 150}}, "YENİDEN BAŞLA", colors::kQuiet,
             call(m, &Level_Manager_Script::Pause_Restart), 48);
  ui::button(
      rt, "PauseMenuButton", card, {{0.5f, 0}, {0, 870}, {620, 120}}, "◀ LANEDASH", colors::kQuiet,
      [&rt] {
        // Leaving from the pause must not depend on the time scale the pause left behind, so it is
        // set to 1 before the next scene loads.
        rt.setTimeScale(1);
        rt.loadScene("MainMenu");
      },
      40);
  panel.setActive(false);
  m.Pause_Panel = panel;
}

void buildContinue(engine::Runtime& rt, Object& canvas, Level_Manager_Script& m, Player_Script& runner) {
  Object& panel = ui::cover(rt, "Continue_Panel", canvas, colors::kShade).object();
  Object& card =
      ui::panel(rt, "ContinueCard", panel, {{0.5f, 0.5f}, {0, 0}, {900, 1100}}, colors::kCard).object();
  ui::label(rt, "GameOverTitle", card, {{0.5f, 0}, {0, 120}, {860, 120}}, "OYUN BİTTİ", 92, colors::kDanger,
            true);
  ui::label(rt, "ScoreCaption", card, {{0.5f, 0}, {0, 250}, {600, 60}}, "SKOR", 40, colors::kDim);
  // A Label reference this time, not an object. The manager's showScore() writes the same number
  // here and on the run's counter, so the panel is up to date before it opens.
  m.High_Score_Text = ui::label(rt, "High_Score_Text", card, {{0.5f, 0}, {0, 350}, {700, 140}}, "0", 120,
                                colors::kText, true);
  ui::label(rt, "BestCaption", card, {{0.5f, 0}, {0, 480}, {600, 60}}, "EN YÜKSEK", 40, colors::kDim);
  // Filled by showGameOverPanel() just before it shows the panel, with the higher of the stored
  // best and this run's score.
  m.Continue_Best_Text = ui::label(rt, "Continue_Best_Text", card, {{0.5f, 0}, {0, 560}, {600, 90}}, "0", 70,
                                   colors::kSun, true);
  // Continuing is asked of the runner itself, not of the run manager, which is why this builder
  // alone takes a Player_Script.
  const Ref<Player_Script> r(runner);
  m.continueButton = ui::button(
                         rt, "continueButton", card, {{0.5f, 1}, {0, -380}, {820, 160}},
                         "REKLAM İZLE VE DEVAM ET", colors::kGood,
                         [r] {
                           if (r) r->Continue();
                         },
                         40)
                         .object();
  // The tripled score takes the continue's place once the one continue is used.
  Object& triple = ui::button(rt, "multipleScoreButton", card, {{0.5f, 1}, {0, -380}, {820, 160}},
                              "REKLAM İZLE: SKORU 3'E KATLA", colors::kSun,
                              call(m, &Level_Manager_Script::MultipleScoreButton), 36)
                       .object();
  // Lies on exactly the same place as the continue button, so it starts switched off and the two
  // must not be on together.
  triple.setActive(false);
  m.multipleScoreButton = triple;
  // Goes through the manager's Restart(), which commits the best score before it reloads the
  // scene.
  ui::button(rt, "RestartButton", card, {{0.5f, 1}, {0, -190}, {820, 160}}, "TEKRAR OYNA", colors::kQuiet,
             call(m, &Level_Manager_Script::Restart), 56);
  panel.setActive(false);
  m.Continue_Panel = panel;
}

void buildStart(engine::Runtime& rt, Object& canvas, Level_Manager_Script& m) {
  // Opaque, so the menu's own title does not show through beside this one.
  Object& start = ui::cover(rt, "Start_Panel", canvas, {0.05f, 0.3f, 0.55f, 1}).object();
  ui::label(rt, "StartTitle", start, {{0.5f, 0.22f}, {0, 0}, {1000, 180}}, "SPLASHRUN", 150, colors::kText,
            true);
  ui::label(rt, "StartHint", start, {{0.5f, 0.4f}, {0, 0}, {1000, 140}},
            "Balonları topla, duvarları ve patronları ıslat!", 44, colors::kText, true);
  ui::button(rt, "Start_Panels", start, {{0.5f, 0.62f}, {0, 0}, {600, 200}}, "BAŞLA", colors::kGood,
             call(m, &Level_Manager_Script::Start_Panels), 80);
  // A child of the start panel, so it can be seen only while the start panel is on, and it covers
  // the start button while it shows.
  Object& update = ui::cover(rt, "ForceUpdatePanel", start, colors::kShade).object();
  Object& card =
      ui::panel(rt, "UpdateCard", update, {{0.5f, 0.5f}, {0, 0}, {900, 700}}, colors::kCard).object();
  ui::label(rt, "UpdateText", card, {{0.5f, 0.3f}, {0, 0}, {840, 240}},
            "Yeni bir sürüm var!\nOynamak için güncelle.", 54, colors::kText, true);
  ui::button(rt, "Guncelle", card, {{0.5f, 1}, {0, -140}, {560, 160}}, "GÜNCELLE", colors::kGood,
             call(m, &Level_Manager_Script::Guncelle), 60);
  update.setActive(false);
  m.ForceUpdatePanel = update;
  // Unlike the other covers, this one is not switched off after building: it is what the player
  // meets first.
  m.Start_Panel = start;
}

void buildNotices(engine::Runtime& rt, Object& canvas, Level_Manager_Script& m) {
  Object& signedIn = ui::cover(rt, "zatenGirisYaptinPanel", canvas, colors::kShade).object();
  Object& card =
      ui::panel(rt, "SignedInCard", signedIn, {{0.5f, 0.5f}, {0, 0}, {860, 720}}, colors::kCard).object();
  ui::label(rt, "SignedInText", card, {{0.5f, 0.35f}, {0, 0}, {800, 200}}, "Zaten giriş yaptın!", 62,
            colors::kText, true);
  // Signing out reloads, so the action needs only the runtime and touches none of the panels here.
  ui::button(
      rt, "SignOutButton", card, {{0.5f, 1}, {0, -270}, {460, 140}}, "ÇIKIŞ YAP", colors::kQuiet,
      [&rt] { account::signOutAndReload(rt); }, 52);
  ui::button(rt, "SignedInClose", card, {{0.5f, 1}, {0, -110}, {460, 140}}, "TAMAM", colors::kGood,
             showing(signedIn, false), 52);
  signedIn.setActive(false);
  m.zatenGirisYaptinPanel = signedIn;

  Object& popUp = ui::cover(rt, "popUpMenu", canvas, colors::kShade).object();
  Object& popCard =
      ui::panel(rt, "PopUpCard", popUp, {{0.5f, 0.5f}, {0, 0}, {900, 820}}, colors::kCard).object();
  ui::label(rt, "PopUpTitle", popCard, {{0.5f, 0}, {0, 110}, {840, 100}}, "HOŞ GELDİN!", 72, colors::kSun,
            true);
  // A player already signed in is in the competition: the welcome does not ask to sign up.
  const bool signedUp = rt.settings().hasKey(hub::keys::kLoggedIn);
  // The text is picked once, while building; signing in later changes it only when the interface
  // is built again.
  ui::label(rt, "PopUpText", popCard, {{0.5f, 0.45f}, {0, 0}, {840, 330}},
            signedUp ? "Yarışmadasın:\ndönem sonunda en iyiler\nödül kazanır!"
                     : "Kaydol, yarışmaya katıl:\ndönem sonunda en iyiler\nödül kazanır!",
            48, colors::kText, true);
  ui::button(rt, "PopUpClose", popCard, {{0.5f, 1}, {0, -110}, {460, 140}}, "TAMAM", colors::kGood,
             showing(popUp, false), 52);
  // Hidden by default. The manager's awake() switches it on when the pop-up key is not stored yet,
  // that is, on the first visit.
  popUp.setActive(false);
  // Has to be set before the manager's awake() runs, which uses the field once and then marks the
  // welcome as shown.
  m.popUpMenu = popUp;
}
}  // namespace

void buildInterface(engine::Runtime& rt, Level_Manager_Script& manager, Cost_Manager_Script& selector,
                    Player_Script& runner) {
  // The builders all add to this one canvas, and what is added later lies on top. The run display
  // comes first, so the pause and game-over covers lie over it, and the start panel comes after
  // the menu it has to hide. A new full-screen panel belongs after everything it should cover.
  Object& canvas = ui::canvas(rt, "Canvas");
  buildHud(rt, canvas, manager);
  buildMenu(rt, canvas, manager);
  buildShop(rt, canvas, manager, selector);
  buildRanking(rt, canvas, manager);
  buildPrizes(rt, canvas, manager);
  buildPause(rt, canvas, manager);
  buildContinue(rt, canvas, manager, runner);
  buildStart(rt, canvas, manager);
  buildNotices(rt, canvas, manager);  // the first visit's pop-up lies over the start panel
}

}  // namespace splashrun
