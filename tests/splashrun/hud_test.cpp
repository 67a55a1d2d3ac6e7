// The texts of a run lie over a moving 3D world (sky, road, white walls): none covers another,
// and each one a player must read keeps a contrast of at least 3:1 whatever lies behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_rect.h"
#include "splashrun_fixture.h"

namespace splashrun::test {
namespace {

float linear(float channel) {
  return channel <= 0.04045f ? channel / 12.92f : std::pow((channel + 0.055f) / 1.055f, 2.4f);
}

float luminance(engine::Color c) {
  return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

float contrast(engine::Color a, engine::Color b) {
  const float la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

engine::Color over(engine::Color top, engine::Color under) {
  const float a = top.a;
  return {top.r * a + under.r * (1 - a), top.g * a + under.g * (1 - a), top.b * a + under.b * (1 - a), 1};
}

bool inside(const engine::Rect& inner, const engine::Rect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

bool overlap(const engine::Rect& a, const engine::Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The lowest contrast of an object's colour (a text, a bar) against the nearest shown image of
// an ancestor holding it, over any world behind: white and black are the extremes. 1 when
// nothing backs it.
float worstContrast(const engine::Object& object, engine::Color color) {
  const engine::Rect own = engine::screenRectOf(object);
  for (const engine::Object* o = object.parent(); o; o = o->parent()) {
    const auto* image = o->get<engine::Image>();
    if (!image || !image->enabled() || !inside(own, engine::screenRectOf(*o))) continue;
    return std::min(contrast(color, over(image->color, engine::Color::white())),
                    contrast(color, over(image->color, engine::Color::black())));
  }
  return 1;
}

struct Screen {
  std::string name;
  std::vector<engine::Object*> items;  // each a separate element of the screen
};

// The run's screens: the tutorial, and a run with everything a run may show at once.
std::vector<Screen> runScreens(SplashrunProcess& p) {
  Level_Manager_Script& m = *p.manager();
  std::vector<engine::Object*> hud;
  for (engine::Object* child : m.Run_Hud->children()) hud.push_back(child);
  Screen tutorial{"tutorial", hud};
  tutorial.items.push_back(m.Tutorial_Image.get());
  Screen run{"run", hud};
  p.runner()->Need_Water_Text->text = "12";
  m.Bonus_HighScore_Texts->get<engine::Label>()->text = "10X";
  for (engine::Object* shown : {m.Bonus_Timer_Object.get(), m.Baloon_Error.get(), m.Magnet.get(),
                                m.Jump_Boots.get(), m.Bonus_Character_Buttons.front().get()}) {
    run.items.push_back(shown);
  }
  run.items.push_back(p.runner()->Need_Water_Text->object().parent());
  run.items.push_back(m.Bonus_HighScore_Texts->parent());
  return {tutorial, run};
}

TEST(SplashrunHud, NoTwoElementsOfARunOverlapAndEveryTextReadsOnAnyBackground) {
  SplashrunProcess p;
  Level_Manager_Script& m = p.startRun(false);
  for (Screen& screen : runScreens(p)) {
    SCOPED_TRACE(screen.name);
    for (engine::Object* item : screen.items) item->setActive(true);
    p.harness.frames(1);
    for (std::size_t i = 0; i < screen.items.size(); ++i) {
      for (std::size_t j = i + 1; j < screen.items.size(); ++j) {
        EXPECT_FALSE(overlap(engine::screenRectOf(*screen.items[i]), engine::screenRectOf(*screen.items[j])))
            << screen.items[i]->name() << " and " << screen.items[j]->name();
      }
    }
    for (engine::Object* item : screen.items) {
      for (auto* label : item->getAllInChildren<engine::Label>()) {
        if (label->plainText().empty()) continue;
        EXPECT_GE(worstContrast(label->object(), label->color), 3.0f)
            << label->object().name() << " \"" << label->plainText() << "\"";
        EXPECT_TRUE(inside(engine::screenRectOf(label->object()), engine::screenRectOf(*item)))
            << label->object().name() << " stays on its element";
      }
    }
    for (engine::Object* item : screen.items) item->setActive(false);
    m.Run_Hud->setActive(true);
  }
  // The six bonus buttons share one place; each caption reads on its own colour.
  for (auto& button : m.Bonus_Character_Buttons) {
    button->setActive(true);
    for (auto* label : button->getAllInChildren<engine::Label>()) {
      EXPECT_GE(worstContrast(label->object(), label->color), 3.0f) << label->plainText();
    }
    button->setActive(false);
  }
  // The bonus countdown is a bright bar on its dark track.
  ASSERT_TRUE(m.Bonus_Timer_Fill);
  EXPECT_GE(worstContrast(m.Bonus_Timer_Fill->object(), m.Bonus_Timer_Fill->color), 3.0f);
}

TEST(SplashrunHud, AnEmptiedLabelLeavesNoPlateBehind) {
  SplashrunProcess p;
  p.startRun();
  engine::Label& need = *p.runner()->Need_Water_Text;
  auto* plate = need.object().parent()->get<engine::Image>();
  ASSERT_NE(plate, nullptr);
  p.harness.frames(1);
  EXPECT_FALSE(plate->enabled());
  need.text = "7";
  p.harness.frames(1);
  EXPECT_TRUE(plate->enabled());
  p.runner()->Close();
  p.harness.frames(1);
  EXPECT_FALSE(plate->enabled());
}

}  // namespace
}  // namespace splashrun::test
