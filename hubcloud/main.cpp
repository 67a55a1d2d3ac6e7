// hubcloud: the operator's tool for the local cloud. It publishes the newest app version and the
// end of the competition period, and shows the rankings and the players. It writes through the
// store's operator access, which the app's rules do not restrict. It also runs the competition
// server and loads one with simulated devices.

#include <algorithm>
#include <iostream>

#include "hubcloud/command_line.h"
#include "hubcloud/commands.h"
#include "hubcloud/load_command.h"
#include "hubcloud/operator_commands.h"
#include "hubcloud/serve_command.h"
#include "platform/data_dir.h"
#include "runcheck/run_verifier.h"

namespace {

// A line that names no known command: the refusal, and the commands there are.
int refuseCommand(const CLI::App& hubcloud, const CLI::ParseError& refusal) {
  const auto words = hubcloud.remaining();
  const auto word =
      std::find_if(words.begin(), words.end(), [](const std::string& w) { return !w.starts_with('-'); });
  if (word != words.end())
    std::cerr << "hubcloud: unknown command \"" << *word << "\"\n";
  else
    std::cerr << "hubcloud: " << refusal.what() << '\n';
  std::cerr << hubcloud.help();
  return hubcloud::kUsage;
}

}  // namespace

int main(int argc, char** argv) {
  hubcloud::Chosen chosen{platform::defaultDataDir().string(), {}};
  CLI::App hubcloud("The operator's tool for the local cloud and its competition server.", "hubcloud");
  hubcloud.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::Throw);
  // --store and --cloud-dir may also come after the command (the subcommands inherit this).
  hubcloud.fallthrough();
  hubcloud.require_subcommand(1);
  auto* store =
      hubcloud
          .add_option("--store", chosen.store,
                      "a competition server's store: the folder of cloud.db or a postgresql:// address")
          ->type_name("WHERE")
          ->check(hubcloud::notEmpty("a folder or a postgresql:// address"));
  hubcloud
      .add_option("--cloud-dir", chosen.store,
                  "the folder of cloud.db (default: the app's data folder, " + chosen.store + ")")
      ->type_name("DIR")
      ->check(hubcloud::notEmpty("a folder"))
      ->excludes(store);
  hubcloud::addOperatorCommands(hubcloud, chosen);
  // The server plays the runs devices send with the games' code linked in here, of this build's
  // version.
  hubcloud::addServeCommand(hubcloud, chosen,
                            std::make_shared<runcheck::ReplayVerifier>(runcheck::buildAppVersion()));
  hubcloud::addLoadCommand(hubcloud, chosen);
  hubcloud.footer(
      "--store and --cloud-dir may also follow the command. hubcloud COMMAND --help: its arguments.");
  try {
    hubcloud.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << hubcloud.help();
    return hubcloud::kOk;
  } catch (const CLI::ParseError& refusal) {
    if (hubcloud.get_subcommands().empty()) return refuseCommand(hubcloud, refusal);
    std::cerr << "hubcloud: " << refusal.what() << " (see hubcloud "
              << hubcloud.get_subcommands().front()->get_name() << " --help)\n";
    return hubcloud::kUsage;
  }
  return chosen.run(std::cout, std::cerr);
}
