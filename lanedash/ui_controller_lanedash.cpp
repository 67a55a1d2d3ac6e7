/*
 * Drives the menu. start shows the ads and fills the labels from the saved settings, update copies
 * the countdown text, and the button handlers load scenes, request the ranking or open pages.
 * Labels, ads, clock, store and device are each tested before use, so a menu lacking one of them
 * keeps its other functions.
 */
#include "lanedash/ui_controller_lanedash.h"

#include "account/fire_store_manager.h"
#include "account/time_manager.h"
#include "engine/runtime.h"
#include "hub/config.h"
#include "hub/settings_keys.h"
#include "lanedash/services.h"
#include "platform/device/device.h"
#include "platform/services/advertising.h"

namespace lanedash {

namespace {
constexpr const char* kSignUpScene = "Login 3";
constexpr const char* kPlayScene = "Main";

// Kept in the runtime's statics and not in the component, so the flag survives when a scene load
// builds a new menu.
struct MenuStatics {
  bool oneAd = false;
};
}  // namespace

bool& UIController_Lanedash::oneAd(engine::Runtime& runtime) {
  return runtime.statics<MenuStatics>().oneAd;
}

void UIController_Lanedash::start() {
  engine::Runtime& rt = runtime();
  platform::Advertising* ads = advertising(rt);
  if (ads) ads->showBanner();
  if (!oneAd(rt)) {
    if (ads) ads->showInterstitial();
    // Set even when there is no advertising service, so the opening interstitial is tried once and
    // not again on later visits to the menu.
    oneAd(rt) = true;
  }
  if (highscoreText)
    highscoreText->text = std::to_string(rt.settings().getInt(hub::keys::kLanedashHighscore));
  if (nicknameText)
    nicknameText->text = rt.settings().getString(hub::keys::kUsername, hub::keys::kDefaultNickname);
}

void UIController_Lanedash::update() {
  if (!newGameTimerText) return;
  if (auto* clock = account::TimeManager::Instance(runtime())) newGameTimerText->text = clock->remainTimeText;
}

// Changes the label only; the next start reads the name from the settings again.
void UIController_Lanedash::showNickname(const std::string& nickname) {
  if (nicknameText) nicknameText->text = nickname;
}

void UIController_Lanedash::showInterstitial() {
  if (auto* ads = advertising(runtime())) ads->showInterstitial();
}

void UIController_Lanedash::KaydolButton() {
  engine::Runtime& rt = runtime();
  // Only the key's presence counts, so a stored 0 would still mean logged in. Such a player stays
  // in the menu and sees the panel, with no ad and no scene change.
  if (rt.settings().hasKey(hub::keys::kLoggedIn)) {
    if (zatenGirisYaptinPanel) zatenGirisYaptinPanel->setActive(true);
    return;
  }
  showInterstitial();
  rt.loadScene(kSignUpScene);
}

void UIController_Lanedash::KayitSceneAc() {
  runtime().loadScene(kSignUpScene);
}

void UIController_Lanedash::SiralamaButton() {
  engine::Runtime& rt = runtime();
  if (auto* store = account::FireStoreManager::Instance(rt)) {
    store->NewRanking(store->lanedash);
  } else {
    rt.log().warning("No cloud store: the ranking cannot be fetched");
  }
  // Shown whether or not the ranking could be requested.
  showInterstitial();
}

void UIController_Lanedash::OdullerButton() {
  showInterstitial();
}

void UIController_Lanedash::openPage(const std::string& address, const char* what) {
  // An unconfigured page is logged by its description, e.g. "No address is configured for the
  // store page"; a missing device below is passed over silently.
  if (address.empty()) {
    runtime().log().warning(std::string("No address is configured for the ") + what);
    return;
  }
  if (auto* phone = device(runtime())) phone->openUrl(address);
}

void UIController_Lanedash::Guncelle() {
  openPage(hub::config(runtime()).storePageUrl, "store page");
}

void UIController_Lanedash::OpenInstagram() {
  openPage(hub::config(runtime()).socialPageUrl, "social page");
}

void UIController_Lanedash::LoadGameForKaydolmadinExitButton() {
  runtime().loadScene(kPlayScene);
}

}  // namespace lanedash
