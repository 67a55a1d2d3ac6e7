/*
 * Registers the operator's subcommands on the command line and hands the parsed values to the
 * functions that do the work. Commands with arguments share one Arguments object: parsing fills
 * it, and the callback of the command that was typed reads it afterwards. `chosen` is held by
 * reference and its store is read only when a command runs, so it must outlive the callbacks, and
 * an option that follows the command can still set it.
 */
#include "hubcloud/operator_commands.h"

#include <limits>
#include <memory>

#include "hubcloud/commands.h"
#include "hubcloud/commands_competition.h"
#include "platform/cloud/credential_checks.h"

namespace hubcloud {

namespace {

// The arguments of the operator's commands, as the command line reads them.
struct Arguments {
  std::string version;
  PeriodEnd periodEnd;
  // Kept as text and turned into a PeriodGame when the command runs; this default applies when
  // --game is left out.
  std::string periodGame = "second";
  // Several commands bind their own positional to this field and to the nickname, which works
  // because one command line runs a single command.
  std::string game;
  std::string nickname;
  std::string reason = "no reason given";
  std::string email;
  std::vector<std::string> prizes;
  int period = 0;  // 0: every period
  std::string format = "text";
  std::string out;  // a file to write
};

// Digits, optionally a point and more digits: "1.5", "2", "1.10". Kept as typed, so "1.10" is not
// turned into 1.1 on the way.
CLI::Validator decimalVersion() {
  // A validator returns the text of the refusal, or an empty string to accept. This one only looks
  // at `text` and leaves it as it is.
  return CLI::Validator(
      [](std::string& text) -> std::string {
        const auto digits = [](std::string_view part) {
          return !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
        };
        const std::string_view view(text);
        const auto point = view.find('.');
        // Only the first point splits, and both sides need a digit: 1.10 passes, while "1.", ".5"
        // and 1.5.2 (whose right side is 5.2) are refused.
        const bool ok = point == std::string_view::npos
                            ? digits(view)
                            : digits(view.substr(0, point)) && digits(view.substr(point + 1));
        return ok ? std::string() : "\"" + text + "\" is not a decimal number such as 1.5";
      },
      "a decimal number such as 1.5");
}

CLI::Validator emailAddress() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        return platform::isEmailAddress(text) ? std::string() : "\"" + text + "\" is not an e-mail address";
      },
      "");
}

void addPeriodCommands(CLI::App& hubcloud, Chosen& chosen, const std::shared_ptr<Arguments>& arguments) {
  // Refers to the shared object and not to a copy, since the parser writes through it after this
  // function has returned.
  auto& end = arguments->periodEnd;
  auto* setPeriodCommand = addCommand(
      hubcloud, chosen, "set-period",
      "Set when a game's competition period ends (device local time; the second game unless told).",
      [&chosen, arguments](std::ostream& out, std::ostream& err) {
        // A copy, which shadows the reference outside, so that the game can be filled in without
        // changing the shared arguments.
        auto end = arguments->periodEnd;
        // Anything but "first" means the second game; the list given to --game below lets no third
        // word through.
        end.game =
            arguments->periodGame == "first" ? platform::PeriodGame::First : platform::PeriodGame::Second;
        return setPeriod(chosen.store, end, out, err);
      });
  setPeriodCommand->add_option("year", end.year)->required()->transform(wholeNumber(1, 9999));
  setPeriodCommand->add_option("month", end.month)->required()->transform(wholeNumber(1, 12));
  setPeriodCommand->add_option("day", end.day)->required()->transform(wholeNumber(1, 31));
  setPeriodCommand->add_option("hour", end.hour)->required()->transform(wholeNumber(0, 23));
  setPeriodCommand->add_option("--game", arguments->periodGame, "the game whose period it is (second)")
      ->check(CLI::IsMember({"first", "second"}));

  addCommand(hubcloud, chosen, "close-period",
             "Archive the final top ten of each game and empty the rankings.",
             [&chosen](std::ostream& out, std::ostream& err) { return closePeriod(chosen.store, out, err); });

  auto* standingsCommand = addCommand(
      hubcloud, chosen, "standings", "Show the final standings of the closed periods.",
      [&chosen, arguments](std::ostream& out, std::ostream& err) {
        // 0 can only be the default, as --period accepts numbers from 1 up, so it stands for no
        // choice and becomes nullopt; a typed 3 is passed on as 3.
        const auto period = arguments->period > 0 ? std::optional(arguments->period) : std::nullopt;
        // Text is the fallback, and --format admits just the three words, so a new format needs
        // both this choice and that list changed.
        const auto format = arguments->format == "csv"    ? StandingsFormat::Csv
                            : arguments->format == "json" ? StandingsFormat::Json
                                                          : StandingsFormat::Text;
        return standings(chosen.store, period, format, out, err);
      });
  standingsCommand->add_option("--period", arguments->period, "only period N")
      ->type_name("N")
      ->transform(wholeNumber(1, std::numeric_limits<int>::max()));
  standingsCommand->add_option("--format", arguments->format, "how to print them (text)")
      ->check(CLI::IsMember({"text", "csv", "json"}));
}

// Nicknames are passed on as typed, with no check here; the game, where a command asks for one,
// must pass competitionGame().
void addModerationCommands(CLI::App& hubcloud, Chosen& chosen, const std::shared_ptr<Arguments>& arguments) {
  auto* removeScoreCommand =
      addCommand(hubcloud, chosen, "remove-score", "Take a score out of the game's ranking (kept aside).",
                 [&chosen, arguments](std::ostream& out, std::ostream& err) {
                   return removeScore(chosen.store, arguments->game, arguments->nickname, out, err);
                 });
  removeScoreCommand->add_option("game", arguments->game)->required()->check(competitionGame());
  removeScoreCommand->add_option("nick", arguments->nickname)->required();

  auto* banCommand = addCommand(
      hubcloud, chosen, "ban",
      "Take the player's scores out of every ranking, refuse its sign-ins and writes (its data is kept).",
      [&chosen, arguments](std::ostream& out, std::ostream& err) {
        return ban(chosen.store, arguments->nickname, arguments->reason, out, err);
      });
  banCommand->add_option("nick", arguments->nickname)->required();
  banCommand->add_option("--reason", arguments->reason, "why, for the audit")->type_name("TEXT");

  auto* unbanCommand = addCommand(hubcloud, chosen, "unban", "Lift a ban; the scores it took out come back.",
                                  [&chosen, arguments](std::ostream& out, std::ostream& err) {
                                    return unban(chosen.store, arguments->nickname, out, err);
                                  });
  unbanCommand->add_option("nick", arguments->nickname)->required();

  auto* replayCommand = addCommand(
      hubcloud, chosen, "replay", "Write the replay of a player's ranked score to a file, to watch it.",
      [&chosen, arguments](std::ostream& out, std::ostream& err) {
        // `arguments->out` is the file to write, whereas `out` is the stream that the command
        // prints to.
        return replay(chosen.store, arguments->game, arguments->nickname, arguments->out, out, err);
      });
  replayCommand->add_option("game", arguments->game)->required()->check(competitionGame());
  replayCommand->add_option("nick", arguments->nickname)->required();
  // Written as an option but required, so the command cannot run without a target file.
  replayCommand->add_option("--out", arguments->out, "where to write it")->type_name("FILE")->required();

  addCommand(hubcloud, chosen, "audit", "Show every operator's action, oldest first.",
             [&chosen](std::ostream& out, std::ostream& err) { return audit(chosen.store, out, err); });
}

}  // namespace

void addOperatorCommands(CLI::App& hubcloud, Chosen& chosen) {
  // One object for all the commands. The callbacks that use it copy the pointer, so the arguments
  // live as long as those callbacks, past the end of this function.
  const auto arguments = std::make_shared<Arguments>();
  auto* setVersionCommand = addCommand(hubcloud, chosen, "set-version", "Publish the newest app version.",
                                       [&chosen, arguments](std::ostream& out, std::ostream& err) {
                                         return setVersion(chosen.store, arguments->version, out, err);
                                       });
  setVersionCommand->add_option("version", arguments->version, "e.g. 1.5")
      ->required()
      ->check(decimalVersion());
  addPeriodCommands(hubcloud, chosen, arguments);

  auto* topCommand = addCommand(hubcloud, chosen, "top", "Show a game's top ten.",
                                [&chosen, arguments](std::ostream& out, std::ostream& err) {
                                  return top(chosen.store, arguments->game, out, err);
                                });
  topCommand->add_option("game", arguments->game)->required()->check(competitionGame());
  addCommand(hubcloud, chosen, "users", "Show every player's user record.",
             [&chosen](std::ostream& out, std::ostream& err) { return users(chosen.store, out, err); });
  addCommand(hubcloud, chosen, "check", "Run a full integrity check of the store (changes nothing).",
             [&chosen](std::ostream& out, std::ostream& err) { return check(chosen.store, out, err); });

  auto* setPrizesCommand = addCommand(hubcloud, chosen, "set-prizes",
                                      "Set the prize of each winning place, first place first (1 to 10), "
                                      "which every game's prize panel shows.",
                                      [&chosen, arguments](std::ostream& out, std::ostream& err) {
                                        return setPrizes(chosen.store, arguments->prizes, out, err);
                                      });
  // A list, so each word is one place's prize in the order typed: `set-prizes A B` gives A to the
  // first place and B to the second. It is not marked required and its length is not checked here,
  // so setPrizes receives the list just as it was typed.
  setPrizesCommand->add_option("prize", arguments->prizes, "the prize of a place");

  auto* resetPasswordCommand = addCommand(
      hubcloud, chosen, "reset-password",
      "Print a one-time code with which the player sets a new password (for the support desk to pass on).",
      [&chosen, arguments](std::ostream& out, std::ostream& err) {
        return resetPassword(chosen.store, arguments->email, out, err);
      });
  // Text that isEmailAddress does not accept is refused during parsing, before resetPassword is
  // called.
  resetPasswordCommand->add_option("email", arguments->email, "the account's e-mail address")
      ->required()
      ->check(emailAddress());
  addModerationCommands(hubcloud, chosen, arguments);
}

}  // namespace hubcloud
