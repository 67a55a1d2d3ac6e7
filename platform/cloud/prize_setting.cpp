/*
 * Converts the prizes to document fields and back, and holds the rules a prize list must meet.
 * readPrizes ends with checkPrizes, so a stored document that breaks a rule reads as no setting at
 * all. prizeFields checks nothing itself, so a caller that wants a readable document runs
 * checkPrizes first.
 */
#include "platform/cloud/prize_setting.h"

#include <fmt/format.h>

#include <variant>

namespace platform {

Prizes defaultPrizes() {
  return {{"Akıllı telefon", "Kablosuz kulaklık", "Akıllı saat"}};
}

std::optional<std::string> checkPrizes(const Prizes& prizes) {
  if (prizes.places.empty()) return "name at least one prize";
  if (prizes.places.size() > kMaxWinners) return fmt::format("at most {} places win a prize", kMaxWinners);
  for (std::size_t i = 0; i < prizes.places.size(); ++i) {
    const auto& prize = prizes.places[i];
    if (prize.empty()) return fmt::format("the prize of place {} is empty", i + 1);
    // The limit counts UTF-8 bytes, not letters: "ı" takes two.
    if (prize.size() > kMaxPrizeBytes)
      return fmt::format("the prize of place {} is longer than {} bytes", i + 1, kMaxPrizeBytes);
    if (prize.find_first_of("\r\n") != std::string::npos)
      return fmt::format("the prize of place {} holds a line break", i + 1);
  }
  return std::nullopt;
}

Fields prizeFields(const Prizes& prizes) {
  Fields fields{{"winners", static_cast<std::int32_t>(prizes.places.size())}};
  for (std::size_t i = 0; i < prizes.places.size(); ++i)
    fields.push_back({fmt::format("place{}", i + 1), prizes.places[i]});
  return fields;
}

std::optional<Prizes> readPrizes(const Fields& fields) {
  const auto valueOf = [&](const std::string& name) -> const Value* {
    // If a name occurs twice, the first field wins.
    for (const auto& field : fields)
      if (field.name == name) return &field.value;
    return nullptr;
  };
  const auto* winners = valueOf("winners");
  if (!winners || !std::holds_alternative<std::int32_t>(*winners)) return std::nullopt;
  const auto count = std::get<std::int32_t>(*winners);
  // Bounds the loop below before it starts. Place fields beyond the count are ignored: with
  // "winners" at 2, a "place3" is never looked at.
  if (count < 1 || static_cast<std::size_t>(count) > kMaxWinners) return std::nullopt;
  Prizes prizes;
  for (std::int32_t place = 1; place <= count; ++place) {
    const auto* prize = valueOf(fmt::format("place{}", place));
    if (!prize || !std::holds_alternative<std::string>(*prize)) return std::nullopt;
    prizes.places.push_back(std::get<std::string>(*prize));
  }
  // A value here is the reason for refusal, so having one means the prizes are bad.
  if (checkPrizes(prizes)) return std::nullopt;
  return prizes;
}

}  // namespace platform
