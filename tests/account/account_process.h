#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "account/fire_store_manager.h"
#include "account/firebase_auth_with_mail.h"
#include "account/rank_canvas.h"
#include "account/scenes.h"
#include "account/time_manager.h"
#include "account/ui_manager.h"
#include "engine/harness.h"
#include "engine/runtime.h"
#include "engine/ui/label.h"
#include "hub/config.h"
#include "hub/game_manager.h"
#include "hub/scene_loader.h"
#include "hub/settings_keys.h"
#include "platform/cloud/cloud_database.h"
#include "platform/cloud/competition_games.h"
#include "platform/cloud/document_table.h"
#include "platform/cloud/local_auth.h"
#include "platform/cloud/local_cloud_platform.h"
#include "platform/cloud/local_document_store.h"
#include "platform/cloud/scripted_document_store.h"
#include "platform/cloud/store_operator.h"
#include "platform/device/scripted_device.h"
#include "platform/services/scripted_push.h"
#include "platform/services/scripted_tracking.h"
#include "tests/support/temp_folder.h"

namespace account::test {

// Which document store the process talks to.
enum class StoreKind { Local, Scripted };

struct ProcessOptions {
  StoreKind store = StoreKind::Local;
  // True: the sign-in scene is shown, as when a game's sign-up button opens it later in the run.
  // False: the first start of the process, which leaves the sign-in scene at once.
  bool signInSceneShown = true;
  // What the cloud platform's dependency check answers.
  platform::DependencyStatus dependencies = platform::DependencyStatus::Available;
};

// The password the players of these tests type: distinct enough that any log line holding it shows.
inline constexpr const char* kPlayerPassword = "Kq8!zR";

// One run of the app process on one device: the sign-in scene at build index 0 and a menu scene
// "MainMenu" (a scene loader with its two gate panels and a hidden ranking panel), with the local
// cloud (no latency, cheapest password hash) shared by every process given the same cloud folder.
class AppProcess {
 public:
  // `mailer` takes the local cloud's codes for new passwords (none: it offers none).
  AppProcess(const std::filesystem::path& cloudFolder, const std::filesystem::path& deviceFolder,
             hub::Config configuration, ProcessOptions options = {},
             std::shared_ptr<platform::Mailer> mailer = nullptr)
      : config(std::move(configuration)),
        runtime(quietRuntime()),
        push(runtime.mainQueue()),
        cloudPlatform(runtime.mainQueue(), options.dependencies),
        auth(platform::LocalAuthOptions{cloudFolder, deviceFolder, std::chrono::milliseconds(0),
                                        platform::PasswordHashCost::cheapest()},
             runtime.mainQueue(), runtime.log(), std::move(mailer)),
        cloudFolder_(cloudFolder) {
    if (options.store == StoreKind::Local) {
      localStore = std::make_unique<platform::LocalDocumentStore>(
          platform::LocalDocumentStoreOptions{cloudFolder, std::chrono::milliseconds(0)}, runtime.mainQueue(),
          auth);
      lend<platform::DocumentStore>(*localStore);
    } else {
      scriptedStore = std::make_unique<platform::ScriptedDocumentStore>(runtime.mainQueue());
      lend<platform::DocumentStore>(*scriptedStore);
    }
    lend<hub::Config>(config);
    lend<platform::Device>(device);
    lend<platform::Push>(push);
    lend<platform::Tracking>(tracking);
    lend<platform::CloudPlatform>(cloudPlatform);
    lend<platform::Auth>(auth);
    runtime.scenes().add("Login", [](engine::Runtime& rt) { buildLoginScene(rt); });
    runtime.scenes().add("MainMenu", buildMenu);
    if (options.signInSceneShown) UIManager::firstOpen(runtime) = 1;
  }

  ~AppProcess() {
    // Nothing may reach a service once it is gone.
    runtime.provide<platform::DocumentStore>(nullptr);
    runtime.provide<platform::Auth>(nullptr);
    runtime.provide<platform::CloudPlatform>(nullptr);
    runtime.provide<platform::Tracking>(nullptr);
    runtime.provide<platform::Push>(nullptr);
    runtime.provide<platform::Device>(nullptr);
  }

  // Builds the first scene and runs until the cloud store is set up (1 s after start).
  void launch() {
    runtime.start();
    harness.seconds(1.5);
  }

  // Enough frames for a request and the routine waiting on it to finish.
  void settle() { harness.seconds(0.5); }

  void signUp(const std::string& nickname, const std::string& email, const std::string& referenceCode = "",
              const std::string& password = kPlayerPassword) {
    ASSERT_TRUE(harness.type("UsernameRegisterField", nickname));
    ASSERT_TRUE(harness.type("EmailRegisterField", email));
    ASSERT_TRUE(harness.type("PasswordRegisterField", password));
    ASSERT_TRUE(harness.type("ReferenceCodeRegisterField", referenceCode));
    ASSERT_TRUE(harness.press("RegisterButton"));
  }

  void signIn(const std::string& email, const std::string& password = kPlayerPassword) {
    if (!runtime.find("LoginButton")) {
      ASSERT_TRUE(harness.press("ToLoginAreaButton"));
    }
    ASSERT_TRUE(harness.type("EmailLoginField", email));
    ASSERT_TRUE(harness.type("PasswordLoginField", password));
    ASSERT_TRUE(harness.press("LoginButton"));
  }

  // Leaves the device signed in to the account of `email` in the shared cloud (made when missing,
  // named `nickname`), as an earlier run of the app would have; for use before launch.
  void holdSession(const std::string& nickname, const std::string& email) {
    const auto settle = [this] {
      auth.flush();
      runtime.mainQueue().drain();
    };
    auth.createAccount(email, kPlayerPassword, {});
    settle();
    if (!auth.currentAccount()) {
      auth.signIn(email, kPlayerPassword, {});
      settle();
    }
    auth.setDisplayName(nickname, {});
    settle();
    runtime.settings().setInt("LoggedIn", 1);
  }

  FireStoreManager& store() { return *FireStoreManager::Instance(runtime); }
  FirebaseAuthWithMail& form() { return *FirebaseAuthWithMail::Instance(runtime); }
  hub::GameManager& gameManager() { return *hub::GameManager::Instance(runtime); }
  std::string registerStatus() { return form().statusRegisterText->text; }
  std::string loginStatus() { return form().statusLoginText->text; }
  bool logged(std::string_view text) { return runtime.log().contains(text); }

  // Every document of a collection of the shared cloud, read around the client rules.
  std::vector<platform::Document> cloudDocuments(const std::string& collection) const {
    platform::StoreOperator store(cloudFolder_);
    auto result = store.query({collection});
    EXPECT_TRUE(result.ok()) << result.error.value_or("");
    return result.documents;
  }
  // The score a player claims in a game of the shared cloud (kept apart from the ranked ones).
  std::optional<platform::Document> cloudClaim(const std::string& collection, const std::string& id) const {
    auto database = platform::openCloudDatabase(cloudFolder_);
    auto result = platform::DocumentTable(*database).get(platform::claimCollection(collection), id);
    EXPECT_TRUE(result.ok()) << result.error.value_or("");
    if (result.documents.empty()) return std::nullopt;
    return result.documents.front();
  }
  // Writes a document as the operator's tool does (no client rules).
  void putCloudDocument(const std::string& collection, const std::string& id, platform::Fields fields) const {
    platform::StoreOperator store(cloudFolder_);
    auto result = store.set(collection, id, std::move(fields));
    ASSERT_TRUE(result.ok()) << result.error.value_or("");
  }

  hub::Config config;
  engine::Runtime runtime;
  platform::ScriptedDevice device{"1.0", "device-7"};
  platform::ScriptedPush push;
  platform::ScriptedTracking tracking;
  platform::LocalCloudPlatform cloudPlatform;
  platform::LocalAuth auth;
  std::unique_ptr<platform::LocalDocumentStore> localStore;
  std::unique_ptr<platform::ScriptedDocumentStore> scriptedStore;
  engine::Harness harness{runtime};

 private:
  static engine::RuntimeOptions quietRuntime() {
    engine::RuntimeOptions options;
    options.echoLog = false;
    return options;
  }

  static void buildMenu(engine::Runtime& rt) {
    engine::Object& update = rt.createObject("ForceUpdatePanel");
    update.setActive(false);
    engine::Object& notSignedUp = rt.createObject("KaydolmadinPanel");
    notSignedUp.setActive(false);
    auto& loader = rt.createObject("Loader").add<hub::SceneLoader>();
    loader.ForceUpdatePanel = &update;
    loader.KaydolmadinPanel = &notSignedUp;

    engine::Object& panel = rt.createObject("RankPanel");
    auto& ranking = panel.add<RankCanvas>();
    for (int place = 0; place < 4; ++place) {
      ranking.rankingTexts[static_cast<std::size_t>(place)] =
          &rt.createObject("RankingText" + std::to_string(place), &panel).add<engine::Label>();
    }
    ranking.scoreTexts = &rt.createObject("ScoreTexts", &panel).add<engine::Label>();
    ranking.playerText = &rt.createObject("PlayerText", &panel).add<engine::Label>();
    ranking.scoreText = &rt.createObject("ScoreText", &panel).add<engine::Label>();
    ranking.highScoreKey = hub::keys::kLanedashHighscore;
    panel.setActive(false);
  }

  // The runtime finds services through shared pointers; these do not own what they point at.
  template <class Interface, class Implementation>
  void lend(Implementation& service) {
    runtime.provide<Interface>(std::shared_ptr<Interface>(std::shared_ptr<void>(), &service));
  }

  std::filesystem::path cloudFolder_;
};

// A shared local cloud in a temporary folder; each device has a folder of its own.
class AccountTest : public ::testing::Test {
 protected:
  AccountTest() { config.appVersion = "1.4"; }

  // A process on the named device, launched, with the cloud store set up. `prepare` runs on the
  // process before launch (settings stored on the device, documents in the cloud).
  std::unique_ptr<AppProcess> startProcess(ProcessOptions options = {},
                                           const std::string& deviceName = "phone",
                                           const std::function<void(AppProcess&)>& prepare = {}) {
    auto process = std::make_unique<AppProcess>(cloudFolder(), folder.path() / deviceName, config, options);
    if (prepare) prepare(*process);
    process->launch();
    return process;
  }
  std::filesystem::path cloudFolder() const { return folder.path() / "cloud"; }

  // A player who signed up on a device of their own, with nothing else stored there.
  void registerElsewhere(const std::string& nickname, const std::string& email) {
    auto other = startProcess({}, "other-" + nickname);
    other->signUp(nickname, email);
    other->settle();
    ASSERT_EQ(other->runtime.settings().getInt("LoggedIn"), 1) << nickname << " could not sign up";
  }

  testing_support::TempFolder folder;
  hub::Config config;
};

}  // namespace account::test
