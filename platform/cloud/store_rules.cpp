#include "platform/cloud/store_rules.h"

#include <fmt/format.h>

#include <array>

namespace platform {

namespace {

constexpr std::array<std::string_view, 3> kScoreCollections = {"skyhoop", "lanedash", "splashrun2"};
constexpr std::array<std::string_view, 2> kReadOnlyCollections = {"forceupdate", "remainingtime"};

std::optional<double> scoreOf(const Fields& fields) {
  for (const auto& field : fields) {
    if (field.name != "score") continue;
    if (const auto* number = std::get_if<std::int32_t>(&field.value)) return *number;
    if (const auto* number = std::get_if<double>(&field.value)) return *number;
    return std::nullopt;
  }
  return std::nullopt;
}

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& names, std::string_view name) {
  for (auto candidate : names) {
    if (candidate == name) return true;
  }
  return false;
}

}  // namespace

bool isScoreCollection(std::string_view collection) {
  return contains(kScoreCollections, collection);
}

std::optional<std::string> refuseClientWrite(std::string_view collection, std::string_view id,
                                             const Fields& fields,
                                             const std::optional<std::string>& signedInName,
                                             const Document* stored) {
  if (contains(kReadOnlyCollections, collection)) {
    return fmt::format("permission denied: \"{}\" is read-only", collection);
  }
  const bool ownedByPlayer = collection == "users" || isScoreCollection(collection);
  if (!ownedByPlayer)
    return fmt::format("permission denied: \"{}\" cannot be written by the app", collection);
  if (!signedInName)
    return fmt::format("permission denied: writing \"{}/{}\" needs a signed-in player", collection, id);
  if (*signedInName != id) {
    return fmt::format("permission denied: \"{}/{}\" belongs to another player", collection, id);
  }
  if (!isScoreCollection(collection)) return std::nullopt;

  const auto score = scoreOf(fields);
  if (!score) return fmt::format("refused: \"{}/{}\" needs a numeric \"score\"", collection, id);
  if (stored != nullptr) {
    const auto best = scoreOf(stored->fields);
    if (best && *score < *best) {
      return fmt::format("refused: score {} is lower than the stored best {} of \"{}/{}\"", *score, *best,
                         collection, id);
    }
  }
  return std::nullopt;
}

}  // namespace platform
