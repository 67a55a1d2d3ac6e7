/*
 * Checks what the sign-in scene shows: whether it opens at all, which of its two areas is visible,
 * and what their status lines say. The tests press the scene's own buttons and read the result
 * from the runtime and the form.
 */
#include <gtest/gtest.h>

#include "tests/account/account_process.h"

namespace account::test {
namespace {

// Relies on a hidden area not being found by name, so a null result means hidden.
bool shown(AppProcess& app, const char* area) {
  return app.runtime.find(area) != nullptr;
}

TEST_F(AccountTest, TheFirstStartOfTheProcessSkipsTheSignInScene) {
  auto app = startProcess({.signInSceneShown = false});
  EXPECT_EQ(app->runtime.activeSceneName(), "MainMenu");
  // Later in the run a game's sign-up button opens it, and it stays.
  app->runtime.loadScene("Login");
  app->settle();
  EXPECT_EQ(app->runtime.activeSceneName(), "Login");
  EXPECT_TRUE(shown(*app, "RegisterArea"));
}

TEST_F(AccountTest, SwitchingAreasClearsTheStatusLineOfTheAreaShown) {
  auto app = startProcess();
  EXPECT_EQ(app->registerStatus(), "");
  EXPECT_EQ(app->loginStatus(), "");
  EXPECT_TRUE(shown(*app, "RegisterArea"));
  EXPECT_FALSE(shown(*app, "LoginArea"));

  // Two characters are under the minimum of four, so the refusal appears at once, with no settle()
  // for a cloud answer.
  app->signUp("ab", "kimse@example.org");
  const std::string lengthMessage = app->registerStatus();
  ASSERT_FALSE(lengthMessage.empty());
  ASSERT_TRUE(app->harness.press("ToLoginAreaButton"));
  EXPECT_TRUE(shown(*app, "LoginArea"));
  EXPECT_FALSE(shown(*app, "RegisterArea"));
  EXPECT_EQ(app->loginStatus(), "");
  EXPECT_EQ(app->form().statusLoginText->color, kStatusClearedColor);
  // Switching clears the line of the area being opened; the one left behind keeps its message
  // until it is shown again.
  EXPECT_EQ(app->registerStatus(), lengthMessage);

  app->signIn("kimse@example.org");
  app->settle();
  ASSERT_EQ(app->loginStatus(), "Hesap mevcut değil");
  ASSERT_TRUE(app->harness.press("ToRegisterAreaButton"));
  EXPECT_TRUE(shown(*app, "RegisterArea"));
  EXPECT_FALSE(shown(*app, "LoginArea"));
  EXPECT_EQ(app->registerStatus(), "");
  EXPECT_EQ(app->form().statusRegisterText->color, kStatusClearedColor);
  EXPECT_EQ(app->loginStatus(), "Hesap mevcut değil");
}

TEST_F(AccountTest, TheCloseButtonOpensTheCurrentGamesMenu) {
  auto app = startProcess();
  ASSERT_TRUE(app->harness.press("CloseButton"));
  app->harness.frames(1);
  EXPECT_EQ(app->runtime.activeSceneName(), "MainMenu");
}

}  // namespace
}  // namespace account::test
