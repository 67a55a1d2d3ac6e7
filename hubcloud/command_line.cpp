/*
 * Turns the words of the command line into checked values and one command to run. CLI11 calls the
 * validators while it reads the line; an empty result accepts a value and any other text is the
 * reason for refusing it. No command runs during that reading: a subcommand's callback only puts
 * its function into the caller's Chosen.
 */
#include "hubcloud/command_line.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <limits>

#include "server/competition_records.h"

namespace hubcloud {

namespace {

CLI::Validator checkedNumber(std::int64_t least, std::int64_t most, const std::string& range) {
  return CLI::Validator(
      [least, most, range](std::string& text) -> std::string {
        std::int64_t value = 0;
        const auto* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        // from_chars stops at the first character it cannot use, so "1.0" gives 1 with stop at the
        // point and fails on stop != end; a number too large for the type fails on error.
        if (error != std::errc() || stop != end || value < least || value > most)
          return "\"" + text + "\" is not a whole number " + range;
        text = std::to_string(value);
        return {};
      },
      range);
}

}  // namespace

CLI::App* addCommand(CLI::App& hubcloud, Chosen& chosen, const char* name, const std::string& description,
                     std::function<int(std::ostream& out, std::ostream& err)> command) {
  auto* sub = hubcloud.add_subcommand(name, description);
  // chosen is held by reference and must outlive the parsing.
  sub->callback([&chosen, command = std::move(command)] { chosen.run = command; });
  return sub;
}

CLI::Validator wholeNumber(std::int64_t least, std::int64_t most) {
  return checkedNumber(least, most, fmt::format("from {} to {}", least, most));
}

CLI::Validator wholeNumberFrom(std::int64_t least) {
  return checkedNumber(least, std::numeric_limits<std::int64_t>::max(), fmt::format("from {} up", least));
}

CLI::Validator notEmpty(const std::string& what) {
  return CLI::Validator(
      [what](std::string& text) -> std::string { return text.empty() ? "needs " + what : std::string(); },
      "");
}

void refuseEmptyValues(CLI::App& command) {
  // Flags take no value, so their minimum is 0 and they are passed over.
  for (auto* option : command.get_options())
    if (option->get_expected_min() > 0) option->check(notEmpty("a value"));
}

CLI::Validator competitionGame() {
  return CLI::Validator(
      [](std::string& game) -> std::string {
        // This list decides; the names in the two texts below are written by hand and have to
        // follow it.
        if (std::ranges::any_of(server::kScoreCollections, [&](const char* name) { return game == name; }))
          return {};
        return "unknown game \"" + game + "\"; use skyhoop, lanedash or splashrun2";
      },
      "skyhoop, lanedash or splashrun2");
}

}  // namespace hubcloud
