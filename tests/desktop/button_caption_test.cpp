// Button captions as a player sees them: each text stays on one line with room to spare on both
// sides of its button, on real pixels of the bundled font.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_system.h"
#include "tests/desktop/desktop_fixture.h"
#include "tests/desktop/text_meter.h"

namespace desktop::test {
namespace {

// The room a caption keeps from either side of its button, in reference pixels.
constexpr float kCaptionMargin = 40;

class ButtonCaptions : public ::testing::Test {
 protected:
  ButtonCaptions() { useHeadlessSdl(); }

  // The shown buttons whose caption (a label over the button's whole width; a smaller label on a
  // button, such as a shop item's state, is not its caption), on one line, comes closer than the
  // margin to an edge.
  std::vector<std::string> crampedCaptions() {
    TextMeter meter;
    std::vector<std::string> cramped;
    for (engine::Object* object : hub_.runtime().ui().drawOrder()) {
      auto* label = object->get<engine::Label>();
      engine::Object* button = object->parent();
      if (!label || label->text.empty() || !button || !button->get<engine::Button>()) continue;
      if (engine::screenRectOf(*object).width < engine::screenRectOf(*button).width - 1) continue;
      const TextImage* image = meter.draw(*label);
      if (!image) continue;
      const float room = engine::screenRectOf(*button).width - 2 * kCaptionMargin;
      if (static_cast<float>(image->width) > room * TextMeter::scale()) cramped.push_back(button->name());
    }
    return cramped;
  }

  void show(const char* name, bool shown = true) { hub_.show(name, shown); }

  HubWithOverlay hub_;
};

TEST_F(ButtonCaptions, LanedashCaptionsKeepAMarginInsideTheirButtons) {
  hub_.open("MainMenu");
  for (const char* panel : {"", "ShopPanel", "CharacterPopup", "BackgroundPopup", "RankingPanel",
                            "RewardsPanel", "ZatenGirisYaptinPanel", "KaydolmadinPanel"}) {
    SCOPED_TRACE(std::string("menu ") + panel);
    if (*panel) show(panel);
    EXPECT_EQ(crampedCaptions(), std::vector<std::string>{});
    if (*panel) show(panel, false);
  }
  hub_.runtime().loadScene("Main");
  hub_.frames(2);
  for (const char* screen : {"StartScreen", "PausePanel", "GameOverPanel"}) {
    SCOPED_TRACE(std::string("play ") + screen);
    show("StartScreen", false);
    show(screen);
    EXPECT_EQ(crampedCaptions(), std::vector<std::string>{});
    show(screen, false);
  }
}

TEST_F(ButtonCaptions, SignInCaptionsKeepAMarginInsideTheirButtons) {
  hub_.open("Login");
  SCOPED_TRACE("sign-up area");
  EXPECT_EQ(crampedCaptions(), std::vector<std::string>{});
  show("RegisterArea", false);
  show("LoginArea");
  SCOPED_TRACE("sign-in area");
  EXPECT_EQ(crampedCaptions(), std::vector<std::string>{});
  show("LoginArea", false);
  show("ResetArea");
  SCOPED_TRACE("new-password area");
  EXPECT_EQ(crampedCaptions(), std::vector<std::string>{});
}

}  // namespace
}  // namespace desktop::test
