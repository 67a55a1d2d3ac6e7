/*
 * Runs the menu: its panels, the shop, the banner and interstitials, and the start of a round. A
 * press on a shop entry goes through `select`, which puts an unlocked item to use at once and
 * otherwise remembers it in `pending_` and asks for a rewarded video, whose callback reaches
 * `reward` to store the unlock and use the item. Unlocks and choices live in the device settings,
 * with `activeScene` and `adCounter` as working copies read in `awake`. `canvasLayer` tells the
 * back button whether a shop tab is open.
 */
#include "skyhoop/ui_controller.h"

#include "account/fire_store_manager.h"
#include "engine/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "hub/config.h"
#include "hub/settings_keys.h"
#include "hub/single_instance.h"
#include "platform/services/advertising.h"
#include "skyhoop/services.h"
#include "skyhoop/shop_keys.h"

namespace skyhoop {

namespace {
constexpr const char* kUnlockedLabel = "SEC";
constexpr int kSignInSceneIndex = 0;

engine::Object* objectOf(engine::Component* component) {
  return component ? &component->object() : nullptr;
}

void setLabel(engine::Object* holder, const std::string& text) {
  if (!holder) return;
  if (auto* label = holder->getInChildren<engine::Label>(true)) label->text = text;
}

void setInteractable(engine::Object* holder, bool interactable) {
  if (!holder) return;
  if (auto* button = holder->get<engine::Button>()) button->interactable = interactable;
}
}  // namespace

// One row of the shop's item kinds: where its numbers start, how a slot position gives an item
// number, and its stored keys.
struct UIController::KindRow {
  // Turns a list index into an item number and back, while `slotToItem` does the same job for a
  // slot's place under its parent.
  int firstNumber;  // 0 for skins and wings, 1 for accessories and maps
  // Wing slots are counted from `kFirstWingSlot`, so the wing two places after it is item 2; the
  // accessory in slot 0 is item 1.
  int slotToItem;   // n = slot position + this
  const char* unlockKey;
  const char* inUseKey;
};

// The table is indexed by the enum's value, so its rows must stay in the order of `ItemKind`.
const UIController::KindRow& UIController::row(ItemKind kind) {
  static const KindRow kRows[] = {
      {0, 0, keys::kWatchedCharacter, keys::kSkin},
      {0, -kFirstWingSlot, keys::kWatchedWing, keys::kWing},
      {1, 1, keys::kWatchedAccessory, keys::kAccessory},
      {1, 1, keys::kWatchedMap, keys::kMap},
  };
  return kRows[static_cast<std::size_t>(kind)];
}

std::vector<engine::Ref<engine::Object>>& UIController::entries(ItemKind kind) {
  switch (kind) {
    case ItemKind::Skin:
      return characterButtons;
    case ItemKind::Wing:
      return wingButtons;
    case ItemKind::Accessory:
      return accesoriesButtons;
    case ItemKind::Map:
      break;
  }
  return mapButtons;
}

UIController* UIController::Instance(engine::Runtime& runtime) {
  return hub::instanceOf<UIController>(runtime);
}

void UIController::awake() {
  engine::Runtime& rt = runtime();
  // A round ends with the world stopped; the menu, and the sign-up reached from it, run on
  // game time again.
  rt.setTimeScale(1);
  hub::claimInstance(*this, hub::Duplicate::StayUnregistered, false);
  base::Settings& settings = rt.settings();
  // Must come before the reads below, so that a first run already finds its defaults.
  if (!settings.hasKey(keys::kFirstOpen)) storeFirstRunDefaults();
  if (nicknameText)
    nicknameText->text = settings.getString(hub::keys::kUsername, hub::keys::kDefaultNickname);
  setLabel(highscoreText.get(), std::to_string(settings.getInt(hub::keys::kSkyhoopHighscore)));
  adCounter = settings.getInt(keys::kAdCounter);
  activeScene = settings.hasKey(keys::kMap) ? settings.getInt(keys::kMap) : 1;
  // Only the key's presence counts: the pop-up returns with each menu until `PopUpClose` has
  // written it.
  if (!settings.hasKey(keys::kPopup)) showPanel(popUpMenu, true);
}

// Unlocks the starter items (map 1, wing 0, accessory 1 and skins 0 to 2) and puts the first of
// each kind to use. `kFirstOpen` then keeps later menus from resetting the player's choices.
void UIController::storeFirstRunDefaults() {
  base::Settings& settings = runtime().settings();
  settings.setInt(keys::unlockKey(keys::kWatchedMap, 1), 1);
  settings.setInt(keys::kMap, 1);
  settings.setInt(keys::unlockKey(keys::kWatchedWing, 0), 1);
  settings.setInt(keys::kWing, 0);
  settings.setInt(keys::unlockKey(keys::kWatchedAccessory, 1), 1);
  settings.setInt(keys::kAccessory, 1);
  settings.setInt(keys::unlockKey(keys::kWatchedCharacter, 0), 1);
  settings.setInt(keys::unlockKey(keys::kWatchedCharacter, 1), 1);
  settings.setInt(keys::unlockKey(keys::kWatchedCharacter, 2), 1);
  settings.setInt(keys::kSkin, 0);
  settings.setInt(keys::kFirstOpen, 1);
}

void UIController::start() {
  if (auto* ads = advertising(runtime())) ads->showBanner();
}

// The developer's shortcuts unlock without a video, so only a developer's configuration has them.
void UIController::update() {
  if (!hub::config(runtime()).developerKeys) return;
  const engine::Input& input = runtime().input();
  // The reward handlers ignore their argument, so an empty one will do. What gets unlocked is the
  // item `pending_` holds for that kind.
  const platform::Reward noVideo;
  if (input.keyDown(engine::Key::T)) SelectCharacterReward(noVideo);
  if (input.keyDown(engine::Key::Y)) BuyMapsReward(noVideo);
  if (input.keyDown(engine::Key::U)) SelectAccesoriesReward(noVideo);
  if (input.keyDown(engine::Key::I)) SelectWingReward(noVideo);
}

// An unset panel reference is skipped, so callers need not check theirs.
void UIController::showPanel(const engine::Ref<engine::Object>& panel, bool shown) {
  if (engine::Object* o = panel.get()) o->setActive(shown);
}

void UIController::showInterstitial() {
  if (auto* ads = advertising(runtime())) ads->showInterstitial();
}

// --- Rounds ----------------------------------------------------------------------------

void UIController::StartGame() {
  InterstitialCounter();
  if (auto* ads = advertising(runtime())) ads->hideBanner();
  // A stored map that is not one of the maps (an edited store) plays map 1, never another scene.
  const int map = activeScene >= 1 && activeScene <= kMaps ? activeScene : 1;
  // Scene indexes run one ahead of map numbers: map 1 is scene 2.
  runtime().loadScene(map + 1);
}

// Shows an interstitial on every second start: a count of 0 becomes 1 without one, the next start
// makes it 2, shows it and goes back to 0. Storing the count carries it over to the next menu,
// where `awake` reads it.
void UIController::InterstitialCounter() {
  base::Settings& settings = runtime().settings();
  adCounter += 1;
  settings.setInt(keys::kAdCounter, adCounter);
  if (adCounter == 2) {
    showInterstitial();
    adCounter = 0;
    settings.setInt(keys::kAdCounter, 0);
  }
}

// --- Shop --------------------------------------------------------------------------------

void UIController::Shop() {
  base::Settings& settings = runtime().settings();
  for (ItemKind kind : {ItemKind::Skin, ItemKind::Wing, ItemKind::Accessory, ItemKind::Map}) {
    const KindRow& kindRow = row(kind);
    auto& list = entries(kind);
    for (std::size_t i = 0; i < list.size(); ++i) {
      // For accessories, which start at 1, list index 2 is item 3; for skins it is item 2.
      const int item = static_cast<int>(i) + kindRow.firstNumber;
      if (settings.getInt(keys::unlockKey(kindRow.unlockKey, item)) == 1)
        setLabel(list[i].get(), kUnlockedLabel);
    }
    if (list.empty()) continue;
    // The item in use; a stored number outside the list marks the first entry.
    const int index = settings.getInt(kindRow.inUseKey) - kindRow.firstNumber;
    const bool inList = index >= 0 && static_cast<std::size_t>(index) < list.size();
    setInteractable(list[inList ? static_cast<std::size_t>(index) : 0].get(), false);
  }
}

// Setting `canvasLayer` makes the next `BackButton` close the tab rather than the whole shop.
void UIController::openTab(std::size_t tab) {
  showPanel(canvases[tab], true);
  canvasLayer = 1;
}

// Skins and wings share canvas 0, so the slots to show are chosen before it opens.
void UIController::CharacterButton() {
  showSkinsOrWings(false);
  openTab(0);
}

void UIController::WingButton() {
  showSkinsOrWings(true);
  openTab(0);
}

// Switches whole slots, the parents of the entries, on and off. They stay in place because
// `select` works out the item number from a slot's sibling index; reordering or removing slots
// would change which item a press means.
void UIController::showSkinsOrWings(bool wings) {
  auto showSlots = [](const std::vector<engine::Ref<engine::Object>>& list, bool shown) {
    for (const auto& entry : list) {
      if (engine::Object* slot = entry ? entry->parent() : nullptr) slot->setActive(shown);
    }
  };
  showSlots(characterButtons, !wings);
  showSlots(wingButtons, wings);
  if (engine::Label* title = skinsPanelTitle.get()) title->text = wings ? "KANATLAR" : "TOPLAR";
}

void UIController::MapButton() {
  openTab(1);
}

void UIController::AccesoriesButton() {
  openTab(2);
}

// Works on two levels: from an open tab it returns to the shop's buttons, and from there it closes
// the shop and asks for an interstitial.
void UIController::BackButton() {
  if (canvasLayer != 0) {
    for (const auto& canvas : canvases) showPanel(canvas, false);
    canvasLayer = 0;
    showPanel(buttons, true);
  } else {
    showPanel(shop, false);
    showInterstitial();
  }
}

void UIController::useItem(ItemKind kind, int item, engine::Object* pressedEntry) {
  runtime().settings().setInt(row(kind).inUseKey, item);
  // `StartGame` reads `activeScene`, not the settings, so a newly chosen map needs this to count
  // without reloading the menu.
  if (kind == ItemKind::Map) activeScene = item;
  // All entries are enabled first and the pressed one disabled last; the other way round, the item
  // in use would stay pressable.
  for (const auto& entry : entries(kind)) setInteractable(entry.get(), true);
  setInteractable(pressedEntry, false);
}

// Finds the item from the control the UI reports as selected: its parent is the slot, and the
// slot's position gives the number. With no such control or parent it only logs a warning.
void UIController::select(ItemKind kind) {
  engine::Runtime& rt = runtime();
  engine::Object* pressed = objectOf(rt.ui().selected());
  engine::Object* slot = pressed ? pressed->parent() : nullptr;
  if (!slot) {
    rt.log().warning("Skyhoop shop: no pressed entry to select");
    return;
  }
  const KindRow& kindRow = row(kind);
  const int item = slot->siblingIndex() + kindRow.slotToItem;
  if (rt.settings().getInt(keys::unlockKey(kindRow.unlockKey, item)) == 1) {
    useItem(kind, item, pressed);
    return;
  }
  rewardedJ = item;
  // The video ends later, so the item is kept until `reward` needs it, one for each kind.
  pending_[static_cast<std::size_t>(kind)] = item;
  platform::Advertising* ads = advertising(rt);
  // Without an advertising service a locked item stays locked.
  if (!ads) return;
  // The callback may run after this menu is gone, so it holds a checked reference instead of
  // `this`.
  engine::Ref<UIController> self(*this);
  ads->showRewarded([self, kind](const platform::Reward&) {
    if (UIController* menu = self.get()) menu->reward(kind);
  });
}

void UIController::reward(ItemKind kind) {
  engine::Runtime& rt = runtime();
  const KindRow& kindRow = row(kind);
  const int item = pending_[static_cast<std::size_t>(kind)];
  // Stored before the selected control is looked up, so the unlock is kept even when nothing is
  // selected. Only the new label and the switch to the item depend on that control.
  rt.settings().setInt(keys::unlockKey(kindRow.unlockKey, item), 1);
  engine::Object* selected = objectOf(rt.ui().selected());
  if (!selected) return;
  setLabel(selected, kUnlockedLabel);
  useItem(kind, item, selected);
}

// The argument is ignored here and in the three methods below; the item comes from the pressed
// entry's slot.
void UIController::SelectCharacter(int) {
  select(ItemKind::Skin);
}
void UIController::SelectWing(int) {
  select(ItemKind::Wing);
}
void UIController::SelectAccesories(int) {
  select(ItemKind::Accessory);
}
void UIController::BuyMaps(int) {
  select(ItemKind::Map);
}
void UIController::SelectCharacterReward(const platform::Reward&) {
  reward(ItemKind::Skin);
}
void UIController::SelectWingReward(const platform::Reward&) {
  reward(ItemKind::Wing);
}
void UIController::SelectAccesoriesReward(const platform::Reward&) {
  reward(ItemKind::Accessory);
}
void UIController::BuyMapsReward(const platform::Reward&) {
  reward(ItemKind::Map);
}

// --- Other menu controls -----------------------------------------------------------------

void UIController::RegisterButton() {
  // Tests only that the key exists, not what value it holds.
  if (runtime().settings().hasKey(hub::keys::kLoggedIn)) {
    showPanel(zatenGirisYaptinPanel, true);
  } else {
    RegisterScene();
  }
}

void UIController::RegisterScene() {
  if (auto* ads = advertising(runtime())) ads->hideBanner();
  runtime().loadScene(kSignInSceneIndex);
}

// The banner is hidden while the rewards are open; `CloseRewardsPanel` brings it back.
void UIController::OpenRewardsPanel() {
  if (auto* ads = advertising(runtime())) ads->hideBanner();
  showPanel(rewardsPanel, true);
}

void UIController::CloseRewardsPanel() {
  if (auto* ads = advertising(runtime())) ads->showBanner();
  showPanel(rewardsPanel, false);
}

void UIController::MuteSound() {
  runtime().setAudioPaused(true);
}

void UIController::OpenSound() {
  runtime().setAudioPaused(false);
}

// Clears the whole store, including the nickname, high score, unlocks and login mark.
// `activeScene` and `adCounter` keep their values in memory until the next `awake`, which then
// stores the first-run defaults again.
void UIController::ResetPerfs() {
  runtime().settings().deleteAll();
}

void UIController::OpenInstagram() {
  openConfiguredPage(runtime(), hub::config(runtime()).socialPageUrl, "social page");
}

void UIController::OpenStorePage() {
  openConfiguredPage(runtime(), hub::config(runtime()).storePageUrl, "store page");
}

void UIController::OpenRanking() {
  engine::Runtime& rt = runtime();
  // The panels switch before the fetch, so without a cloud store the ranking still opens and
  // `CloseRanking` leads back.
  showPanel(rankingMenu, true);
  showPanel(mainMenu, false);
  if (auto* store = account::FireStoreManager::Instance(rt)) {
    store->NewRanking(store->skyhoop);
  } else {
    rt.log().warning("No cloud store: the ranking cannot be fetched");
  }
}

void UIController::CloseRanking() {
  showPanel(rankingMenu, false);
  showPanel(mainMenu, true);
}

void UIController::PopUpClose() {
  runtime().settings().setInt(keys::kPopup, 1);
  showPanel(popUpMenu, false);
}

// Changes the label only; the stored name that `awake` reads is left as it is.
void UIController::showNickname(const std::string& nickname) {
  if (nicknameText) nicknameText->text = nickname;
}

}  // namespace skyhoop
