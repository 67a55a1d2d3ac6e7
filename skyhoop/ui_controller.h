#pragma once

#include <array>
#include <string>
#include <vector>

#include "account/nickname_display.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/ui/label.h"

namespace platform {
struct Reward;
}

namespace skyhoop {

// The four kinds of shop items.
enum class ItemKind { Skin, Wing, Accessory, Map };

// The Skyhoop menu: the first-run defaults of the cosmetics, the nickname and best score, the
// start of a round on the chosen map (an interstitial every second start), and the cosmetics
// shop, where every item is unlocked by a rewarded video and then selected with a tap. It also
// leads to sign-up, the ranking, the rewards panel, the first-run pop-up, sound on and off, a
// reset of the stored settings and the store and social pages.
class UIController : public engine::Component, public account::NicknameDisplay {
 public:
  // The round scenes: map n is build index n + 1.
  static constexpr int kMaps = 3;
  // Wings share the skins' panel; their slots follow the skins'.
  static constexpr int kFirstWingSlot = 12;

  static UIController* Instance(engine::Runtime& runtime);

  engine::Ref<engine::Object> mainMenu;
  engine::Ref<engine::Object> rankingMenu;
  engine::Ref<engine::Object> popUpMenu;
  engine::Ref<engine::Object> zatenGirisYaptinPanel;
  // Shop tab panels: 0 ball skins (and wings), 1 maps, 2 accessories.
  std::array<engine::Ref<engine::Object>, 3> canvases;
  // The title of panel 0, which shows either the skins or the wings.
  engine::Ref<engine::Label> skinsPanelTitle;
  engine::Ref<engine::Object> highscoreText;
  engine::Ref<engine::Object> shop;
  engine::Ref<engine::Object> buttons;
  // Shop entries: each a button (with one text label) inside a slot of its container.
  std::vector<engine::Ref<engine::Object>> characterButtons;
  std::vector<engine::Ref<engine::Object>> mapButtons;
  std::vector<engine::Ref<engine::Object>> accesoriesButtons;
  std::vector<engine::Ref<engine::Object>> wingButtons;
  int canvasLayer = 0;
  int activeScene = 1;
  engine::Ref<engine::Label> nicknameText;
  engine::Ref<engine::Object> rewardsPanel;
  int adCounter = 0;
  int rewardedJ = 0;

  void awake() override;
  void start() override;
  void update() override;

  void StartGame();
  void InterstitialCounter();
  void Shop();
  void CharacterButton();
  // The wings' tab: panel 0 with the wings in place of the skins.
  void WingButton();
  void MapButton();
  void AccesoriesButton();
  void BackButton();
  void SelectCharacter(int j);
  void SelectWing(int j);
  void SelectAccesories(int j);
  void BuyMaps(int j);
  void SelectCharacterReward(const platform::Reward& reward);
  void SelectWingReward(const platform::Reward& reward);
  void SelectAccesoriesReward(const platform::Reward& reward);
  void BuyMapsReward(const platform::Reward& reward);
  void RegisterButton();
  void RegisterScene();
  void OpenRewardsPanel();
  void CloseRewardsPanel();
  void MuteSound();
  void OpenSound();
  void ResetPerfs();
  void OpenInstagram();
  void OpenStorePage();
  void OpenRanking();
  void CloseRanking();
  void PopUpClose();

  void showNickname(const std::string& nickname) override;

  // The item number waiting for its video, of each kind: a reward action (or its developer
  // key) unlocks the number pressed for its own kind, never one pressed for another.
  int pendingItem(ItemKind kind) const { return pending_[static_cast<std::size_t>(kind)]; }

 private:
  struct KindRow;
  static const KindRow& row(ItemKind kind);
  std::vector<engine::Ref<engine::Object>>& entries(ItemKind kind);

  void storeFirstRunDefaults();
  void select(ItemKind kind);
  void reward(ItemKind kind);
  void useItem(ItemKind kind, int item, engine::Object* pressedEntry);
  void openTab(std::size_t tab);
  // Panel 0 shows the wing entries or the skin entries, never both; their slots keep their places
  // among their siblings (the wings' after the skins').
  void showSkinsOrWings(bool wings);
  void showPanel(const engine::Ref<engine::Object>& panel, bool shown);
  void showInterstitial();

  std::array<int, 4> pending_{0, 0, 1, 1};
};

}  // namespace skyhoop
