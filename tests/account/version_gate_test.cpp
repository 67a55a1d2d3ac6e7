/*
 * Checks how the version published in the cloud decides whether the menu may give way to a game
 * scene. A test stores the document forceupdate/current, starts an app and waits for the answer to
 * reach newVersion. The app counts as 1.4, so 1.5 puts up a panel in place of the scene change,
 * while 1.4 lets it through.
 */
#include <gtest/gtest.h>

#include "tests/account/account_process.h"

namespace account::test {
namespace {

// Looks at root objects and stops at the first with this name. An absent panel gives the same
// false as an inactive one.
bool shown(AppProcess& app, const char* panel) {
  for (engine::Object* root : app.runtime.roots()) {
    if (root->name() == panel) return root->activeSelf();
  }
  return false;
}

TEST_F(AccountTest, TheVersionAnswerClosesTheGateForAnOlderApp) {
  struct Case {
    platform::Value published;
    std::string logLine;
    bool closed;
  };
  // The same version comes once as a number and once as text, and both must be read alike.
  const Case cases[] = {{1.5, "YENİ SÜRÜM VAR: 1.5", true},
                        {std::string("1.5"), "YENİ SÜRÜM VAR: 1.5", true},
                        {1.4, "YENİ SÜRÜM VAR: 1.4", false}};
  int device = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logLine);
    // A new folder for each case keeps saved settings apart. The increment happens here, so the
    // first case uses device-0 but the player Oyuncu1.
    AppProcess app(cloudFolder(), folder.path() / ("device-" + std::to_string(device++)), config,
                   {.signInSceneShown = false});
    app.putCloudDocument("forceupdate", "current", {{"version", c.published}, {"note", std::string("x")}});
    app.runtime.scenes().add("Main", [](engine::Runtime& rt) { rt.createObject("PlayField"); });
    app.holdSession("Oyuncu" + std::to_string(device), "oyuncu" + std::to_string(device) + "@example.org");
    app.runtime.start();
    app.harness.frames(2);
    // Until the answer, the app's own version keeps the gate open.
    EXPECT_FLOAT_EQ(app.gameManager().newVersion, 1.4f);
    app.harness.seconds(1.5);
    EXPECT_TRUE(app.logged(c.logLine));

    ASSERT_EQ(app.runtime.activeSceneName(), "MainMenu");
    app.runtime.find("Loader")->get<hub::SceneLoader>()->goToScene("Main");
    app.harness.frames(1);
    EXPECT_EQ(shown(app, "ForceUpdatePanel"), c.closed);
    EXPECT_EQ(app.runtime.activeSceneName(), c.closed ? "MainMenu" : "Main");
  }
}

TEST_F(AccountTest, AVersionThatIsNotANumberLeavesTheGateAsItWas) {
  AppProcess app(cloudFolder(), folder.path() / "phone", config, {.signInSceneShown = false});
  app.putCloudDocument("forceupdate", "current", {{"version", std::string("yeni")}});
  app.launch();
  EXPECT_FALSE(app.logged("YENİ SÜRÜM VAR"));
  EXPECT_FLOAT_EQ(app.gameManager().newVersion, 1.4f);
}

}  // namespace
}  // namespace account::test
