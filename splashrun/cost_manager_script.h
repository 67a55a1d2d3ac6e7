#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/ref.h"

namespace engine {
class Label;
class Object;
}  // namespace engine

namespace splashrun {

// Browses and confirms the runner's character and the city around the road, and remembers
// the choice on the device.
class Cost_Manager_Script : public engine::Component {
 public:
  static Cost_Manager_Script* instance(engine::Runtime& runtime);

  std::vector<engine::Ref<engine::Object>> CharacterList;
  std::vector<engine::Ref<engine::Object>> CityList;
  int CharacterIndex = 0;
  int City_Index = 0;
  // What the selection screen calls each character and city, and the labels that name the one
  // browsed now.
  std::vector<std::string> CharacterNames;
  std::vector<std::string> CityNames;
  engine::Ref<engine::Label> CharacterName_Text;
  engine::Ref<engine::Label> CityName_Text;

  void awake() override;
  void start() override;

  void ToogleLeft_Character();
  void ToogleRight_Character();
  void ToogleLeft_City();
  void ToogleRight_City();
  void Select_Object();

 private:
  // Shows the browsed character and city, and names them.
  void showChoice();
};

// A stored choice read as an index into a list of `count`: one outside the list is 0.
int storedIndex(engine::Runtime& runtime, const char* key, std::size_t count);

}  // namespace splashrun
