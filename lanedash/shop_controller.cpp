/*
 * Runs one category of a shop list, where an item's number is its position among the list's
 * children. Unlocks and the selection are kept in the settings, and the lock and marker badges
 * only mirror them. Tapping an unlocked item selects it; tapping a locked one opens a popup whose
 * watch control requests a rewarded video, and the reward unlocks and selects the item. The badges
 * can be reached only after start() has collected the buttons.
 */
#include "lanedash/shop_controller.h"

#include "engine/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "hub/config.h"
#include "lanedash/services.h"
#include "lanedash/shop_keys.h"
#include "platform/services/advertising.h"

namespace lanedash {

namespace {
// Child positions inside each item's button; reordering those children would switch the wrong
// part.
constexpr std::size_t kLockBadge = 1;
constexpr std::size_t kSelectionMarker = 2;

// The second control among the popup's children: the watch control.
engine::Button* watchControl(engine::Object& popup) {
  // Counts only children that carry a Button, so texts and pictures in between do not matter. With
  // fewer than two buttons the result is null.
  int controls = 0;
  for (engine::Object* child : popup.children()) {
    if (auto* button = child->get<engine::Button>()) {
      if (++controls == 2) return button;
    }
  }
  return nullptr;
}
}  // namespace

std::string ShopController::unlockKey(int item) const {
  return shopUnlockKey(gameName, category, item);
}

std::string ShopController::selectionKey() const {
  return shopSelectionKey(gameName, category);
}

bool ShopController::unlocked(int item) const {
  return runtime().settings().getInt(unlockKey(item)) == 1;
}

// The range test matters because the number may come straight from the settings and need not fit
// the current list.
engine::Object* ShopController::badge(int item, std::size_t which) const {
  if (item < 0 || item >= static_cast<int>(characterButtons.size())) return nullptr;
  engine::Object* button = characterButtons[item].get();
  return button ? button->child(which) : nullptr;
}

void ShopController::start() {
  // Refilled from the content's children, so the list order decides which stored unlock belongs to
  // which item.
  characterButtons.clear();
  if (content) {
    for (engine::Object* item : content->children()) characterButtons.emplace_back(item);
  }
  for (int i = 0; i < static_cast<int>(characterButtons.size()); ++i) {
    if (!unlocked(i)) continue;
    if (engine::Object* lock = badge(i, kLockBadge)) lock->setActive(false);
  }
  if (engine::Object* marker = badge(runtime().settings().getInt(selectionKey()), kSelectionMarker)) {
    marker->setActive(true);
  }
}

void ShopController::update() {
  engine::Runtime& rt = runtime();
  // The developer's shortcuts: wiping the list's unlocks, listing its state.
  if (!hub::config(rt).developerKeys) return;
  const int items = static_cast<int>(characterButtons.size());
  if (rt.input().keyDown(engine::Key::R)) {
    for (int i = 0; i < items; ++i) rt.settings().setInt(unlockKey(i), 0);
  }
  if (rt.input().keyDown(engine::Key::D)) {
    rt.log().info("Current Item: " + std::to_string(rt.settings().getInt(selectionKey())));
    for (int i = 0; i < items; ++i) {
      rt.log().info("AD Watch Check: " + std::to_string(rt.settings().getInt(unlockKey(i))));
    }
  }
}

void ShopController::SelectCharacter() {
  engine::Component* tapped = runtime().ui().selected();
  if (!tapped) {
    runtime().log().warning("Shop '" + category + "': no item was tapped");
    return;
  }
  // The tapped control must itself be a direct child of the list, since its place among its
  // siblings is taken as the item number.
  characterIndex = tapped->object().siblingIndex();
  if (!unlocked(characterIndex)) {
    PopupMessage(unlockKey(characterIndex), characterIndex);
    return;
  }
  runtime().settings().setInt(selectionKey(), characterIndex);
  markStoredSelection();
}

// Clears every marker before showing the stored one, so at most one item is marked.
void ShopController::markStoredSelection() {
  for (int i = 0; i < static_cast<int>(characterButtons.size()); ++i) {
    if (engine::Object* marker = badge(i, kSelectionMarker)) marker->setActive(false);
  }
  if (engine::Object* marker = badge(runtime().settings().getInt(selectionKey()), kSelectionMarker)) {
    marker->setActive(true);
  }
}

// The popup is opened before its control is looked up, so it shows even when that control is not
// found and only a warning is logged.
void ShopController::PopupMessage(const std::string& prefs, int item) {
  engine::Object* popup = popupArea.get();
  if (!popup) {
    runtime().log().warning("Shop '" + category + "' has no unlock popup");
    return;
  }
  popup->setActive(true);
  engine::Button* watch = watchControl(*popup);
  if (!watch) {
    runtime().log().warning("Shop '" + category + "': the unlock popup has no watch control");
    return;
  }
  // Replaces the binding of an earlier opening, so only the item just tapped is unlocked.
  watch->onClick = [self = engine::Ref<ShopController>(this), prefs, item] {
    if (ShopController* shop = self.get()) shop->WatchAdGetReward(prefs, item);
  };
}

// The key goes unused, as unlockAndSelect derives it from the item number. Without an advertising
// service nothing is unlocked and the popup stays open.
void ShopController::WatchAdGetReward(const std::string&, int item) {
  platform::Advertising* ads = advertising(runtime());
  if (!ads) return;
  // The video may end after the menu is gone; the handle then reads empty.
  ads->showRewarded([self = engine::Ref<ShopController>(this), item](const platform::Reward&) {
    if (ShopController* shop = self.get()) shop->unlockAndSelect(item);
  });
}

// The selection is stored first because markStoredSelection reads it back from the settings.
void ShopController::unlockAndSelect(int item) {
  base::Settings& settings = runtime().settings();
  settings.setInt(unlockKey(item), 1);
  settings.setInt(selectionKey(), item);
  markStoredSelection();
  if (engine::Object* lock = badge(item, kLockBadge)) lock->setActive(false);
  if (popupArea) popupArea->setActive(false);
}

}  // namespace lanedash
