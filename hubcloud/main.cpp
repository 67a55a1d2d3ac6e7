// hubcloud: the operator's tool for the local cloud. It publishes the newest app version and the
// end of the competition period, and shows the rankings and the players. It writes through the
// store's operator access, which the app's rules do not restrict.

#include <cctype>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "hubcloud/commands.h"
#include "hubcloud/commands_competition.h"
#include "hubcloud/load_command.h"
#include "hubcloud/serve_command.h"
#include "platform/data_dir.h"

namespace {

constexpr const char* kUsage = R"(usage: hubcloud [--cloud-dir DIR | --store WHERE] COMMAND [ARGUMENTS]

commands:
  set-version VERSION             publish the newest app version, e.g. 1.5
  set-period YEAR MONTH DAY HOUR [--game first|second]
                                  set when a game's competition period ends (device local time;
                                  the second game unless told)
  top GAME                        show the top ten of skyhoop, lanedash or splashrun2
  users                           show every player's user record
  check                           run a full integrity check of cloud.db (changes nothing)
  set-prizes PRIZE [PRIZE ...]    set the prize of each winning place, first place first (1 to 10),
                                  which every game's prize panel shows
  reset-password EMAIL            print a one-time code with which the player sets a new password
  remove-score GAME NICK          take a score out of the game's ranking (kept aside)
  ban NICK [--reason TEXT]        take the player's scores out of every ranking, refuse its
                                  sign-ins and writes (its data is kept)
  unban NICK                      lift a ban; the scores it took out come back
  audit                           show every operator's action, oldest first
  close-period                    archive the final top ten of each game and empty the rankings
  standings [--period N] [--format text|csv|json]
                                  show the final standings of the closed periods
  serve [OPTIONS]                 run the competition server (--store, --address, --port,
                                  --port-file, --tls-cert, --tls-key, --sign-ins-per-address,
                                  --connections-per-address, --spin-us, --smtp-url, --mail-from,
                                  --smtp-user, --smtp-password-file, --log-level, --access-log,
                                  --metrics-token-file; see README)
  load --url URL [--clients C] [--seconds S] [--sign-in-clients K] [--game GAME]
                                  simulated devices against a server: rates, latencies, and
                                  whether every acknowledged write is kept

--store WHERE    a competition server's store: the folder of cloud.db or a postgresql:// address
--cloud-dir DIR  the folder of cloud.db (default: the app's data folder, )";

// The options commands take with a value (each command checks which are its own).
const std::set<std::string, std::less<>> kCommandOptions = {"--game", "--reason", "--period", "--format"};

void printUsage(std::ostream& stream) {
  stream << kUsage << platform::defaultDataDir().string() << ")\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path cloudDir = platform::defaultDataDir();
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      printUsage(std::cout);
      return hubcloud::kOk;
    }
    if (arg == "--store") {
      // The same as --cloud-dir, which also takes a PostgreSQL address.
      if (i + 1 == argc || std::string(argv[i + 1]).empty()) {
        std::cerr << "hubcloud: --store needs a folder or a postgresql:// address\n";
        return hubcloud::kUsage;
      }
      cloudDir = argv[++i];
    } else if (arg == "--cloud-dir") {
      if (i + 1 == argc || std::string(argv[i + 1]).empty()) {
        std::cerr << "hubcloud: --cloud-dir needs a folder\n";
        return hubcloud::kUsage;
      }
      cloudDir = argv[++i];
    } else if (arg.rfind("--cloud-dir=", 0) == 0 && arg.size() > 12) {
      cloudDir = arg.substr(12);
    } else if (!words.empty() && kCommandOptions.contains(arg) && i + 1 < argc) {
      // An option of the command's own, with its value: the command reads it.
      words.push_back(arg);
      words.push_back(argv[++i]);
    } else if (arg.rfind("-", 0) == 0 &&
               !(arg.size() > 1 && std::isdigit(static_cast<unsigned char>(arg[1])))) {
      std::cerr << "hubcloud: unknown option " << arg << "\n";
      printUsage(std::cerr);
      return hubcloud::kUsage;
    } else {
      words.push_back(arg);
      // The server's command reads its own options.
      if (words.size() == 1 && (arg == "serve" || arg == "load")) {
        const std::vector<std::string> rest(argv + i + 1, argv + argc);
        if (arg == "load") return hubcloud::load(rest, std::cout, std::cerr);
        return hubcloud::serve(cloudDir, rest, std::cout, std::cerr);
      }
    }
  }
  if (words.empty()) {
    printUsage(std::cerr);
    return hubcloud::kUsage;
  }

  using Command =
      int (*)(const std::filesystem::path&, std::span<const std::string>, std::ostream&, std::ostream&);
  const std::pair<const char*, Command> commands[] = {
      {"set-version", hubcloud::setVersion},
      {"set-period", hubcloud::setPeriod},
      {"top", hubcloud::top},
      {"users", hubcloud::users},
      {"check", hubcloud::check},
      {"set-prizes", hubcloud::setPrizes},
      {"reset-password", hubcloud::resetPassword},
      {"remove-score", hubcloud::removeScore},
      {"ban", hubcloud::ban},
      {"unban", hubcloud::unban},
      {"audit", hubcloud::audit},
      {"close-period", hubcloud::closePeriod},
      {"standings", hubcloud::standings},
  };
  for (const auto& [name, command] : commands) {
    if (words[0] != name) continue;
    return command(cloudDir, std::span(words).subspan(1), std::cout, std::cerr);
  }
  std::cerr << "hubcloud: unknown command \"" << words[0] << "\"\n";
  printUsage(std::cerr);
  return hubcloud::kUsage;
}
