/*
 * Keeps two browsing indexes, one for characters and one for cities, and shows the object at each
 * index by switching the others in its list off. The toggle methods step an index around its list
 * and refresh the screen through showChoice(), but only Select_Object() writes the indexes to the
 * settings. awake() and start() load them from there, so a choice that was browsed but not
 * selected is lost when the scene loads again.
 */
#include "splashrun/cost_manager_script.h"

#include "engine/runtime.h"
#include "engine/ui/label.h"
#include "splashrun/keys.h"
#include "splashrun/latest_instance.h"
#include "splashrun/level_manager_script.h"

namespace splashrun {

namespace {
void showOnly(const std::vector<engine::Ref<engine::Object>>& list, int index) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i]) list[i]->setActive(static_cast<int>(i) == index);
  }
}

int wrapped(int index, int step, std::size_t count) {
  // An empty list would make n zero, and a remainder by zero is undefined.
  if (count == 0) return 0;
  const int n = static_cast<int>(count);
  // The added n lifts the negative remainder of a step left from 0: with 3 entries, -1 % 3 is -1,
  // and -1 + 3 gives 2, the last entry.
  return ((index + step) % n + n) % n;
}

void name(const engine::Ref<engine::Label>& label, const std::vector<std::string>& names, int index) {
  // A list of names may be shorter than its list of objects; the label then keeps its old text.
  if (label && index >= 0 && static_cast<std::size_t>(index) < names.size())
    label->text = names[static_cast<std::size_t>(index)];
}
}  // namespace

int storedIndex(engine::Runtime& runtime, const char* key, std::size_t count) {
  const int stored = runtime.settings().getInt(key, 0);
  return stored >= 0 && static_cast<std::size_t>(stored) < count ? stored : 0;
}

Cost_Manager_Script* Cost_Manager_Script::instance(engine::Runtime& runtime) {
  return latestInstance<Cost_Manager_Script>(runtime);
}

void Cost_Manager_Script::awake() {
  becomeLatestInstance(*this);
  // The stored choice from the start, so that the scene's first picture already shows it.
  CharacterIndex = storedIndex(runtime(), keys::kCharacterSelected, CharacterList.size());
  City_Index = storedIndex(runtime(), keys::kCitySelected, CityList.size());
  showChoice();
}

void Cost_Manager_Script::start() {
  // Reads the settings again, so a choice written between awake() and start() is shown too.
  CharacterIndex = storedIndex(runtime(), keys::kCharacterSelected, CharacterList.size());
  City_Index = storedIndex(runtime(), keys::kCitySelected, CityList.size());
  showChoice();
}

void Cost_Manager_Script::showChoice() {
  showOnly(CharacterList, CharacterIndex);
  showOnly(CityList, City_Index);
  name(CharacterName_Text, CharacterNames, CharacterIndex);
  name(CityName_Text, CityNames, City_Index);
}

void Cost_Manager_Script::ToogleLeft_Character() {
  CharacterIndex = wrapped(CharacterIndex, -1, CharacterList.size());
  showChoice();
}

void Cost_Manager_Script::ToogleRight_Character() {
  CharacterIndex = wrapped(CharacterIndex, 1, CharacterList.size());
  showChoice();
}

void Cost_Manager_Script::ToogleLeft_City() {
  City_Index = wrapped(City_Index, -1, CityList.size());
  showChoice();
}

void Cost_Manager_Script::ToogleRight_City() {
  City_Index = wrapped(City_Index, 1, CityList.size());
  showChoice();
}

void Cost_Manager_Script::Select_Object() {
  engine::Runtime& rt = runtime();
  rt.settings().setInt(keys::kCitySelected, City_Index);
  rt.settings().setInt(keys::kCharacterSelected, CharacterIndex);
  // The choice is stored even without a manager; only closing the shop needs one.
  if (Level_Manager_Script* manager = Level_Manager_Script::instance(rt)) {
    manager->Is_Click_Shop_Button = false;
    if (manager->Shop_Panel) manager->Shop_Panel->setActive(false);
  }
}

}  // namespace splashrun
