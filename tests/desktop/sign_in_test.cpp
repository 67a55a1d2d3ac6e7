// Signing in on a device against the local cloud, as a player does it, and the menu after it.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/label.h"
#include "engine/ui/text_field.h"
#include "tests/desktop/desktop_fixture.h"

namespace desktop::test {
namespace {

TEST(SignIn, MenuShowsTheNicknameAsSoonAsTheCloudNamesIt) {
  HubWithOverlay hub;
  engine::Harness& h = hub.harness();
  auto type = [&](const char* field, const std::string& text) { h.textField(field)->setText(text); };
  auto reaches = [&](const char* scene) {
    for (int frame = 0; frame < 600 && hub.runtime().activeSceneName() != scene; ++frame) hub.frames(1);
    return hub.runtime().activeSceneName() == scene;
  };

  // An account made on this device, then the device forgets who signed up on it.
  hub.open("Login 3");
  hub.seconds(2);  // the cloud store opens a second after start-up
  type("UsernameRegisterField", "Çağrı");
  type("EmailRegisterField", "cagri@example.com");
  type("PasswordRegisterField", "gizli123");
  ASSERT_TRUE(h.press("RegisterButton"));
  ASSERT_TRUE(reaches("MainMenu"));
  hub.seconds(2);
  hub.runtime().settings().deleteAll();

  hub.runtime().loadScene("Login 3");
  hub.frames(2);
  ASSERT_TRUE(h.press("ToLoginAreaButton"));
  hub.frames(1);
  type("EmailLoginField", "cagri@example.com");
  type("PasswordLoginField", "gizli123");
  ASSERT_TRUE(h.press("LoginButton"));
  ASSERT_TRUE(reaches("MainMenu"));
  engine::Ref<engine::Label> nickname(hub.runtime().find("NicknameText")->get<engine::Label>());
  hub.seconds(1);
  ASSERT_TRUE(nickname) << "the same menu, not entered again";
  EXPECT_EQ(nickname->text, "Çağrı");
}

}  // namespace
}  // namespace desktop::test
