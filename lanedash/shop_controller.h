#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/ref.h"

namespace lanedash {

// One shop list of the menu. Every item is locked until a rewarded video was watched for it;
// an unlocked item can be selected, and the selection is stored for the play scene.
// Each item button has, in child order: its picture, its lock badge, its selection marker.
class ShopController : public engine::Component {
 public:
  std::string gameName = "ChangeMe";
  std::string category = "ChangeMe";
  engine::Ref<engine::Object> content;
  std::vector<engine::Ref<engine::Object>> characterButtons;
  // The unlock popup; its second control (in child order) is the watch control.
  engine::Ref<engine::Object> popupArea;
  int characterIndex = 0;

  void start() override;
  void update() override;

  void SelectCharacter();
  void PopupMessage(const std::string& prefs, int characterIndex);
  void WatchAdGetReward(const std::string& prefs, int characterIndex);

  std::string unlockKey(int item) const;
  std::string selectionKey() const;

 private:
  bool unlocked(int item) const;
  // Shows the selection marker on the stored selection only.
  void markStoredSelection();
  void unlockAndSelect(int item);
  engine::Object* badge(int item, std::size_t which) const;
};

}  // namespace lanedash
