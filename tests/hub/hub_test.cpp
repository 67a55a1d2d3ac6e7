/*
 * Runs the hub's scenes inside a test process and checks how the app starts, moves between scenes
 * and keeps its long-lived components. HubApp registers the scenes and supplies the configuration;
 * launch() then builds the sign-in scene, whose GameManager reads the stored game and may redirect
 * to the menu. From there tests ask the current scene's SceneLoader for another scene and see
 * whether the version gate or the sign-up gate stops it. The last tests use bare runtimes to check
 * the duplicate rules and the survival of marked objects across loads.
 */
#include <gtest/gtest.h>

#include "account/ui_manager.h"
#include "engine/harness.h"
#include "hub/config.h"
#include "hub/ddol.h"
#include "hub/game_manager.h"
#include "hub/scene_loader.h"
#include "hub/settings_keys.h"
#include "hub/single_instance.h"

namespace hub {
namespace {

// Each scene has a loader with its two gate panels, hidden at first.
void addLoader(engine::Runtime& rt) {
  engine::Object& update = rt.createObject("ForceUpdatePanel");
  update.setActive(false);
  engine::Object& notSignedUp = rt.createObject("KaydolmadinPanel");
  notSignedUp.setActive(false);
  auto& loader = rt.createObject("Loader").add<SceneLoader>();
  // The loader points at panels of its own scene, so each scene that uses a loader needs its own
  // pair.
  loader.ForceUpdatePanel = &update;
  loader.KaydolmadinPanel = &notSignedUp;
}

// Builds a sign-in scene. It is registered under two names so that a test can enter a second one
// and create duplicates of the managers.
void buildSignIn(engine::Runtime& rt) {
  auto& manager = rt.createObject("GameManager").add<GameManager>();
  manager.firstGameHighScorePlayerPrefs = keys::kLanedashHighscore;
  manager.secondGameHighScorePlayerPrefs = keys::kSplashrunHighscore;
  // A marker value: it is still there after start-up only if the manager chose neither of the two
  // game keys.
  manager.currentHighScorePlayerPrefsName = "design-time";
  // Equal to the app version that HubApp configures, so the version gate is open unless a test
  // raises this.
  manager.newVersion = 1.4f;
  rt.createObject("UIManager").add<account::UIManager>();
  addLoader(rt);
}

// One app process: the hub's scenes in a fresh runtime.
struct HubApp {
  HubApp() {
    engine::RuntimeOptions options;
    options.echoLog = false;
    runtime = std::make_unique<engine::Runtime>(options);
    config.appVersion = "1.4";
    // The empty owner makes this a non-owning pointer: the runtime uses the config member directly
    // and never deletes it.
    runtime->provide(std::shared_ptr<Config>(std::shared_ptr<void>(), &config));
    // Has to be added first, because start() builds the first registered scene.
    runtime->scenes().add("Login", buildSignIn);
    runtime->scenes().add("Login 3", buildSignIn);
    runtime->scenes().add("MainMenu", addLoader);
    runtime->scenes().add("Main", addLoader);
    runtime->scenes().add("Start", addLoader);
    harness = std::make_unique<engine::Harness>(*runtime);
  }
  // Starts the app process: builds the first scene and runs one frame.
  void launch() {
    // Whatever the managers should read at start, such as the stored current game, must be in the
    // settings before this call.
    runtime->start();
    harness->frames(1);
  }
  // Looks the loader up on each call, since a scene change destroys the old one. Call it again
  // after every load instead of keeping the reference; it needs a scene that has a loader.
  SceneLoader& loader() { return *runtime->find("Loader")->get<SceneLoader>(); }
  GameManager& manager() { return *GameManager::Instance(*runtime); }
  // Searches root objects by name, hidden ones included. A panel that does not exist gives false
  // just like a hidden one, so a misspelt name would satisfy an EXPECT_FALSE.
  bool shown(const char* panel) {
    for (engine::Object* root : runtime->roots()) {
      if (root->name() == panel) return root->activeSelf();
    }
    return false;
  }

  // Declared first so that it is destroyed last: the runtime holds a plain pointer to it, and the
  // harness in turn refers to the runtime.
  Config config;
  std::unique_ptr<engine::Runtime> runtime;
  std::unique_ptr<engine::Harness> harness;
};

// Each test gets its own app, not yet launched, so it can still store settings or add scenes
// first.
class HubTest : public ::testing::Test, public HubApp {};

TEST_F(HubTest, StartUpReadsVersionAndCurrentGameAndRedirectsToTheMenu) {
  struct Case {
    std::optional<int> storedGame;
    int expectedGame;
    const char* expectedKey;
    const char* expectedScene;
  };
  const Case cases[] = {
      {std::nullopt, 0, keys::kLanedashHighscore, "MainMenu"},
      {0, 0, keys::kLanedashHighscore, "MainMenu"},
      {1, 1, keys::kSplashrunHighscore, "MainMenu"},
      {2, 2, "design-time", "Login"},
  };
  for (const Case& c : cases) {
    // The redirect happens once per process, so every case needs an app of its own rather than the
    // fixture's.
    HubApp fresh;
    if (c.storedGame) fresh.runtime->settings().setInt(keys::kCurrentGame, *c.storedGame);
    fresh.launch();
    SCOPED_TRACE(c.storedGame.value_or(-1));
    EXPECT_FLOAT_EQ(fresh.manager().currentVersion, 1.4f);
    EXPECT_EQ(fresh.manager().currentGame, c.expectedGame);
    EXPECT_EQ(fresh.manager().currentHighScorePlayerPrefsName, c.expectedKey);
    EXPECT_EQ(fresh.runtime->activeSceneName(), c.expectedScene);
  }
}

TEST_F(HubTest, CurrentGameTwoKeepsTheSignInSceneAndItsCloseButtonDoesNothing) {
  runtime->settings().setInt(keys::kCurrentGame, 2);
  launch();
  account::UIManager::Instance(*runtime)->CloseRegistration();
  harness->frames(1);
  EXPECT_EQ(runtime->activeSceneName(), "Login");
}

TEST_F(HubTest, ASecondSignInSceneDoesNotRedirectAndKeepsTheFirstGameManager) {
  launch();
  ASSERT_EQ(runtime->activeSceneName(), "MainMenu");
  GameManager* first = &manager();
  // Marks the first manager: a replacement built by the scene would carry 1.4 instead.
  first->newVersion = 9;
  // A manager that read the settings now would get 1, so the 0 expected below shows that the first
  // one is still in charge.
  runtime->settings().setInt(keys::kCurrentGame, 1);
  runtime->loadScene("Login 3");
  // More frames than the load needs, so that an unwanted redirect would have time to show.
  harness->frames(3);
  EXPECT_EQ(runtime->activeSceneName(), "Login 3") << "the redirect runs once per process";
  EXPECT_EQ(&manager(), first);
  EXPECT_EQ(manager().currentGame, 0) << "the registered instance keeps the values read at start";
  EXPECT_FLOAT_EQ(manager().newVersion, 9);
  // The duplicate removed its component only: its object stays in the scene.
  auto managers = runtime->findObjectsOfType<GameManager>();
  EXPECT_EQ(managers.size(), 1u);
  int objectsNamedGameManager = 0;
  // Each comparison adds 0 or 1. The two are the surviving manager's object and the one that lost
  // its duplicate component.
  for (engine::Object* root : runtime->roots()) objectsNamedGameManager += root->name() == "GameManager";
  EXPECT_EQ(objectsNamedGameManager, 2);
  // The new scene's UIManager registered, since the first was removed with its scene.
  EXPECT_NE(account::UIManager::Instance(*runtime), nullptr);
  EXPECT_EQ(account::UIManager::Instance(*runtime)->object().persistent(), false);
}

TEST_F(HubTest, VersionGateComesFirstAndAppliesFromEveryScene) {
  launch();
  manager().newVersion = 1.5f;
  // With the key present the sign-up gate is open, so only the version gate can stop the load.
  runtime->settings().setInt(keys::kLoggedIn, 1);
  loader().goToScene("Main");
  harness->frames(1);
  EXPECT_EQ(runtime->activeSceneName(), "MainMenu");
  EXPECT_TRUE(shown("ForceUpdatePanel"));
  EXPECT_FALSE(shown("KaydolmadinPanel"));

  // Loading through the runtime bypasses the loader and its gates, which lets the test change
  // scene although the version is too old.
  runtime->loadScene("Start");
  harness->frames(1);
  loader().goToScene("Main");
  harness->frames(1);
  EXPECT_EQ(runtime->activeSceneName(), "Start");
  EXPECT_TRUE(shown("ForceUpdatePanel"));

  manager().newVersion = 1.4f;  // equal versions pass
  loader().goToScene("Main");
  harness->frames(1);
  EXPECT_EQ(runtime->activeSceneName(), "Main");
}

TEST_F(HubTest, SignUpGateAppliesOnlyFromTheMenuAndOnlyToThePresenceOfTheKey) {
  launch();
  // The versions match and the sign-in key was never stored, so the sign-up panel is the one to
  // appear.
  loader().goToScene("Main");
  harness->frames(1);
  EXPECT_EQ(runtime->activeSceneName(), "MainMenu");
  EXPECT_TRUE(shown("KaydolmadinPanel"));

  runtime->loadScene("Start");
  harness->frames(1);
  loader().goToScene("Main");
  harness->frames(1);
  EXPECT_EQ(runtime->activeSceneName(), "Main") << "from any other scene Main loads without sign-in";

  runtime->loadScene("MainMenu");
  harness->frames(1);
  runtime->settings().setInt(keys::kLoggedIn, 0);  // presence counts, not the value
  loader().goToScene("Main");
  harness->frames(1);
  EXPECT_EQ(runtime->activeSceneName(), "Main");
}

TEST_F(HubTest, OtherScenesLoadWithoutGatesAndExtraLifeStoresOne) {
  launch();
  // Would block a load of Main; Start and MainMenu must open all the same.
  manager().newVersion = 99;
  loader().goToScene("Start");
  harness->frames(1);
  EXPECT_EQ(runtime->activeSceneName(), "Start");
  loader().extraLife("MainMenu");
  harness->frames(1);
  EXPECT_EQ(runtime->settings().getInt(keys::kPlayerExtraLife), 1);
  EXPECT_EQ(runtime->activeSceneName(), "MainMenu");
}

TEST_F(HubTest, SceneLoaderWhenAwakingLoadsItsScene) {
  runtime->scenes().add("Splash", [](engine::Runtime& rt) {
    auto& loader = rt.createObject("Auto").add<SceneLoader>();
    // Both fields are set after add() has returned, so the loader can act on them only later. The
    // second frame below leaves room for the load it asks for.
    loader.whenAwaking = true;
    loader.sceneName = "Start";
  });
  launch();
  runtime->loadScene("Splash");
  harness->frames(2);
  EXPECT_EQ(runtime->activeSceneName(), "Start");
}

// The duplicate rules of the persistent single-instance components, on a neutral class.
struct Single : engine::Component {
  Duplicate rule;
  bool registered = false;
  // The rule comes through the constructor because awake() already runs inside add(), before a
  // caller could set a field.
  explicit Single(Duplicate r) : rule(r) {}
  void awake() override { registered = claimInstance(*this, rule, rule != Duplicate::StayUnregistered); }
};

TEST(SingleInstanceTest, DuplicatesFollowTheirRule) {
  engine::RuntimeOptions options;
  options.echoLog = false;
  for (Duplicate rule : {Duplicate::RemoveComponent, Duplicate::RemoveObject, Duplicate::StayUnregistered}) {
    // A new runtime for each rule, so no instance registered under the previous rule is left over.
    engine::Runtime rt(options);
    rt.scenes().add("A", [](engine::Runtime&) {});
    rt.start();
    engine::Harness harness(rt);
    auto& first = rt.createObject("first").add<Single>(rule);
    engine::Object& secondObject = rt.createObject("second");
    // These references turn empty when their target is destroyed, which makes the removal visible
    // without touching a dead object.
    engine::Ref<engine::Object> secondRef = &secondObject;
    auto& second = secondObject.add<Single>(rule);
    engine::Ref<Single> secondComponent = &second;
    // Gives the removal of the duplicate a frame to take effect.
    harness.frames(1);
    EXPECT_TRUE(first.registered);
    EXPECT_EQ(instanceOf<Single>(rt), &first);
    switch (rule) {
      case Duplicate::RemoveComponent:
        EXPECT_TRUE(secondRef);
        EXPECT_FALSE(secondComponent);
        break;
      case Duplicate::RemoveObject:
        EXPECT_FALSE(secondRef);
        break;
      case Duplicate::StayUnregistered:
        EXPECT_TRUE(secondComponent);
        // The second one lives on but never moves up, even after the registered one is destroyed:
        // the lookup gives null until a newly created one claims the place.
        EXPECT_FALSE(secondComponent->registered);
        // Once the registered one is gone, the next one created takes the place.
        rt.destroy(first.object());
        harness.frames(1);
        EXPECT_EQ(instanceOf<Single>(rt), nullptr);
        auto& third = rt.createObject("third").add<Single>(rule);
        EXPECT_EQ(instanceOf<Single>(rt), &third);
        break;
    }
  }
}

TEST(DdolTest, EachMarkerKeepsItsOwnObjectAcrossLoads) {
  engine::RuntimeOptions options;
  options.echoLog = false;
  engine::Runtime rt(options);
  rt.scenes().add("A", [](engine::Runtime& r) { r.createObject("keep").add<DDOL>(); });
  rt.scenes().add("B", [](engine::Runtime&) {});
  rt.start();
  engine::Harness harness(rt);
  // start() has already built A once, so this makes a second marked object. Both must outlive the
  // move to B, as the marker does not remove duplicates.
  rt.loadScene("A");
  harness.frames(1);
  rt.loadScene("B");
  harness.frames(1);
  int kept = 0;
  for (engine::Object* root : rt.roots()) kept += root->name() == "keep";
  EXPECT_EQ(kept, 2);
}

}  // namespace
}  // namespace hub
