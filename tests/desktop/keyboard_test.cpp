// The keyboard through the window's event routing: arrows turn, Escape and P pause, Escape
// closes what is open and Enter sends the focused form.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "engine/ui/label.h"
#include "engine/ui/text_field.h"
#include "engine/ui/ui_system.h"
#include "lanedash/game_manager_lanedash.h"
#include "platform/cloud/auth.h"
#include "tests/desktop/desktop_fixture.h"

namespace desktop::test {
namespace {

// Drives the keyboard through the same event router that takes the mouse clicks, then reads the
// outcome from the scene: the character's angle, which panels can be found, the time scale, the
// active scene and the signed-in account. Each test opens a scene, reaches the wanted state by
// clicks, and sends keys as a press, some frames and a release. The hub and the router are shared
// by all the helpers, and frames must run between an event and its check.
class Keyboard : public ::testing::Test {
 protected:
  void open(const std::string& scene) {
    hub_.open(scene);
    closeOpeningInterstitial(hub_, router_);
  }
  // The key stays down for the given frames, and one more frame runs after the release, so each
  // press starts from a key that is up again.
  void press(SDL_Keycode code, int frames = 1) {
    router_.handle(key(SDL_KEYDOWN, code));
    hub_.frames(frames);
    router_.handle(key(SDL_KEYUP, code));
    hub_.frames(1);
  }
  // The named element must be present at the time of the call, because the result of the lookup is
  // dereferenced directly.
  void clickOn(const char* name) {
    click(hub_, router_, engine::screenRectOf(*hub_.runtime().find(name)).center());
  }
  // Counts an element as shown when the lookup by name finds it, so a closed panel has to be one
  // the lookup does not return.
  bool shown(const char* name) { return hub_.runtime().find(name) != nullptr; }
  float angle() { return hub_.runtime().find("Character")->transform().angleZ(); }

  HubWithOverlay hub_;
  // Declared after the hub because its initializer uses the hub's runtime and ads, and members are
  // built in declaration order.
  EventRouter router_{hub_.runtime(), &hub_.ads(), kWidth, kHeight};
};

TEST_F(Keyboard, ArrowsTurnLikeAAndD) {
  open("Main");
  clickOn("StartButton");
  struct Case {
    SDL_Keycode code;
    float sign;
  };
  for (Case c : {Case{SDLK_LEFT, 1}, Case{SDLK_a, 1}, Case{SDLK_RIGHT, -1}, Case{SDLK_d, -1}}) {
    SCOPED_TRACE(SDL_GetKeyName(c.code));
    const float before = angle();
    press(c.code, 12);  // held for 12 frames, 0.2 s at 250 degrees a second
    // Folds the difference into -180 to 180, so a turn across the wrap still reads right: from 350
    // to 40 is -310, which becomes 50.
    float turned = std::remainder(angle() - before, 360.0f);
    EXPECT_NEAR(turned, c.sign * 50, 4.2f);
  }
}

TEST_F(Keyboard, EscapeAndPPauseAndResumeARunningGameOnly) {
  open("Main");
  press(SDLK_p);
  EXPECT_FALSE(shown("PausePanel")) << "the start screen is not a game to pause";
  clickOn("StartButton");
  hub_.frames(2);
  // All four pairs of keys are tried; each round ends with the game running, which the next one
  // needs.
  for (SDL_Keycode pause : {SDLK_ESCAPE, SDLK_p}) {
    for (SDL_Keycode resume : {SDLK_ESCAPE, SDLK_p}) {
      SCOPED_TRACE(std::string(SDL_GetKeyName(pause)) + " then " + SDL_GetKeyName(resume));
      press(pause);
      EXPECT_TRUE(shown("PausePanel"));
      EXPECT_EQ(hub_.runtime().timeScale(), 0);
      press(resume);
      EXPECT_FALSE(shown("PausePanel"));
      EXPECT_EQ(hub_.runtime().timeScale(), 1);
      EXPECT_TRUE(shown("PauseButton"));
    }
  }
  // Ends the game by taking its last life directly; the frames after it let the game over panel
  // appear before Escape is sent.
  lanedash::GameManager_Lanedash::Instance(hub_.runtime())->life = 0;
  hub_.frames(2);
  press(SDLK_ESCAPE);
  EXPECT_TRUE(shown("GameOverPanel"));
  EXPECT_FALSE(shown("PausePanel")) << "a game that is over is not paused";
}

TEST_F(Keyboard, EscapeClosesTheOpenPanelTopFirst) {
  open("MainMenu");
  for (const char* button : {"ShopButton", "RankingButton", "RewardsButton"}) {
    SCOPED_TRACE(button);
    clickOn(button);
    press(SDLK_ESCAPE);
    EXPECT_FALSE(shown("ShopPanel") || shown("RankingPanel") || shown("RewardsPanel"));
    // Escape must use itself up on the panel and leave the menu scene active.
    EXPECT_EQ(hub_.runtime().activeSceneName(), "MainMenu");
  }
  clickOn("ShopButton");
  clickOn("CharacterItem2");
  ASSERT_TRUE(shown("CharacterPopup"));
  press(SDLK_ESCAPE);
  EXPECT_FALSE(shown("CharacterPopup"));
  EXPECT_TRUE(shown("ShopPanel")) << "one press closes the top panel only";
  press(SDLK_ESCAPE);
  EXPECT_FALSE(shown("ShopPanel"));
}

TEST_F(Keyboard, EscapeLeavesTheSignInScreen) {
  hub_.runtime().loadScene("Login 3");
  hub_.frames(2);
  press(SDLK_ESCAPE, 2);
  EXPECT_EQ(hub_.runtime().activeSceneName(), "MainMenu");
}

// Enter in a field presses its form's own button with what the fields hold: first the empty
// sign-up form, answered as its button would answer it, then the filled one, which makes the account.
TEST_F(Keyboard, EnterInAFieldSendsItsFormWithWhatWasTyped) {
  open("Login 3");
  auto focus = [&](const char* name) {
    engine::TextField* field = hub_.harness().textField(name);
    click(hub_, router_, engine::screenRectOf(field->object()).center());
    ASSERT_EQ(hub_.runtime().ui().focused(), field) << name;
  };
  auto* status = hub_.runtime().find("StatusRegisterText")->get<engine::Label>();
  focus("UsernameRegisterField");
  press(SDLK_RETURN, 2);
  EXPECT_EQ(status->text, "Kullanıcı Adı Giriniz") << "the sign-up's answer to an empty nickname";

  for (auto [name, text] : {std::pair{"UsernameRegisterField", "Ayşe"},
                            {"EmailRegisterField", "ayse@example.org"},
                            {"PasswordRegisterField", "gizli1"}}) {
    focus(name);
    // Typed text carries no target, so the field has to be focused first.
    router_.handle(typed(text));
    hub_.frames(1);
  }
  focus("EmailRegisterField");  // a field in the middle of the form sends all of it
  press(SDLK_RETURN, 2);
  // Gives the sign-up time to finish before the account is read.
  hub_.seconds(1);
  const auto account = hub_.runtime().service<platform::Auth>()->currentAccount();
  ASSERT_TRUE(account) << "status: " << status->text;
  EXPECT_EQ(account->email, "ayse@example.org");
  EXPECT_EQ(account->displayName, "Ayşe");
}

}  // namespace
}  // namespace desktop::test
