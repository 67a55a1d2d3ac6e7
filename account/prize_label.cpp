#include "account/prize_label.h"

#include <fmt/format.h>

#include "account/fire_store_manager.h"
#include "engine/runtime.h"
#include "engine/ui/label.h"

namespace account {

namespace {

constexpr std::size_t kPlacesOneALine = 4;

}  // namespace

std::string prizeSummary(const platform::Prizes& prizes) {
  if (prizes.places.size() == 1) return "Dönem sonunda birinci ödül kazanır";
  return fmt::format("Dönem sonunda ilk {} oyuncu ödül kazanır", prizes.places.size());
}

std::string prizeOfPlace(const platform::Prizes& prizes, int place) {
  if (place < 1 || static_cast<std::size_t>(place) > prizes.places.size())
    return fmt::format("{}. sırada ödül yok", place);
  return fmt::format("{}. {}", place, prizes.places[static_cast<std::size_t>(place - 1)]);
}

std::string prizeText(const platform::Prizes& prizes) {
  const char* separator = prizes.places.size() <= kPlacesOneALine ? "\n" : ", ";
  std::string text = prizeSummary(prizes) + ":\n";
  for (std::size_t i = 0; i < prizes.places.size(); ++i) {
    if (i > 0) text += separator;
    text += prizeOfPlace(prizes, static_cast<int>(i + 1));
  }
  return text;
}

platform::Prizes currentPrizes(engine::Runtime& runtime) {
  if (FireStoreManager* store = FireStoreManager::Instance(runtime)) return store->prizes;
  return platform::defaultPrizes();
}

void PrizeLabel::refresh() {
  auto* label = object().get<engine::Label>();
  if (!label) return;
  const auto prizes = currentPrizes(runtime());
  switch (part) {
    case Part::Whole:
      label->text = prizeText(prizes);
      break;
    case Part::Summary:
      label->text = prizeSummary(prizes);
      break;
    case Part::Place:
      label->text = prizeOfPlace(prizes, place);
      break;
  }
}

void showPrizes(engine::Object& labelObject, PrizeLabel::Part part, int place) {
  auto& prizes = labelObject.add<PrizeLabel>();
  prizes.part = part;
  prizes.place = place;
  prizes.refresh();
}

}  // namespace account
