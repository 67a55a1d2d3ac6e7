// Each game's "Zaten giriş yaptın!" panel signs the player out.

#include <gtest/gtest.h>

#include "engine/harness.h"
#include "platform/cloud/auth.h"
#include "runcheck/hub_process.h"
#include "tests/support/scene_search.h"
#include "tests/support/temp_folder.h"

namespace app {
namespace {

// Each scene gets its own hub and data folder, so nothing signed in or saved in one case carries
// into the next. The account is real, while the settings beside it are written by hand: sign-out
// must erase two of them and keep Highscore.
TEST(SignOutControlTest, EachGamesSignedInPanelSignsOutAndKeepsTheBests) {
  struct Case {
    const char* scene;
    const char* panel;
  };
  for (const Case c : {Case{"MainMenu", "ZatenGirisYaptinPanel"}, Case{"Start", "ZatenGirisYaptinPanel"},
                       Case{"Splashrun", "zatenGirisYaptinPanel"}}) {
    SCOPED_TRACE(c.scene);
    testing_support::TempFolder folder;
    hub::Config config;
    config.dataDir = folder.path();
    config.cloudLatencySeconds = 0;
    config.seed = 1;
    runcheck::HubProcess hub(config, true);
    engine::Runtime& rt = hub.runtime();
    rt.log().setEcho(false);
    engine::Harness harness(rt);
    hub.startAt(harness, c.scene);
    auto* auth = rt.service<platform::Auth>();
    ASSERT_TRUE(auth);
    auth->createAccount("ada@example.org", "secret1", {});
    harness.seconds(0.5);
    ASSERT_TRUE(auth->currentAccount().has_value());
    for (const char* key : {"LoggedIn", "Highscore"}) rt.settings().setInt(key, 1);
    rt.settings().setString("username", "Adaline");

    // The panel may be hidden at this point, so the search also covers inactive objects, and the
    // panel is shown by hand before its button is pressed.
    engine::Object* panel = testing_support::findShownOrNot(rt, c.panel);
    ASSERT_TRUE(panel);
    panel->setActive(true);
    harness.frames(1);
    ASSERT_TRUE(harness.press("SignOutButton"));
    harness.seconds(0.5);
    EXPECT_FALSE(auth->currentAccount().has_value());
    EXPECT_FALSE(rt.settings().hasKey("LoggedIn"));
    EXPECT_FALSE(rt.settings().hasKey("username"));
    EXPECT_EQ(rt.settings().getInt("Highscore"), 1);
    // The name is the same before and after a reload, so it cannot prove one. The panel shown by
    // hand above being hidden again does.
    EXPECT_EQ(rt.activeSceneName(), c.scene);
    engine::Object* reloaded = testing_support::findShownOrNot(rt, c.panel);
    EXPECT_TRUE(reloaded && !reloaded->activeSelf());  // the scene was built anew
  }
}

}  // namespace
}  // namespace app
