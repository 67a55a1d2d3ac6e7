/*
 * Turns the command line, the environment and a JSON file into one checked configuration. A table
 * gives each setting its name, its environment variable and a function that checks a text and
 * stores it, so the three sources share the same rules and messages. The command line is parsed
 * first: it yields the run options, the config file's name and the setting values as typed.
 * Loading then applies the file, the environment and the command line in that order, each
 * overriding the one before, and stops at the first refused value with the reason in `error`.
 */
#include "app/config_loader.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "app/run_limits.h"
#include "base/utf8_text.h"
#include "hub/decimal.h"
#include "platform/data_dir.h"
#include "platform/device/url_opener.h"
#include "platform/remote/cloud_url.h"

namespace app {

namespace {

// One setting: its name in the config file and on the command line, and its environment variable.
struct SettingSpec {
  // Both names are kept as bare pointers, and some checks capture the key too, so they must be
  // string literals or live as long as the table.
  const char* key;
  const char* environment;
  // Returns true after storing the value. On false it has filled the error text and left the
  // configuration unchanged.
  std::function<bool(hub::Config&, const std::string&, std::string&)> apply;
};

// A finite number and nothing else: "nan" would pass every range check.
bool parseNumber(const std::string& text, double& out) {
  // from_chars ignores the locale and accepts neither leading spaces nor a plus sign. Comparing
  // `end` with the end of the text refuses a number with a tail such as "5s"; an empty text fails
  // with an error code.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

// For settings without a rule: any text is stored, an empty one included. `field` is a pointer to
// a member of the configuration, so one template serves members of different types.
template <class Field>
SettingSpec text(const char* key, const char* environment, Field field) {
  return {key, environment, [field](hub::Config& config, const std::string& value, std::string&) {
            config.*field = value;
            return true;
          }};
}

// The event tokens are six characters each.
template <class Field>
SettingSpec sixCharacters(const char* key, const char* environment, Field field) {
  return {key, environment, [key, field](hub::Config& config, const std::string& value, std::string& error) {
            // Counts code points and not bytes: "çabcde" takes 7 bytes in UTF-8 but is six
            // characters and passes. Validity is tested first, because a count of broken UTF-8
            // would mean little.
            if (!base::isValidUtf8(value) || base::codePointCount(value) != 6) {
              error = std::string("Setting ") + key + " '" + value + "' must be six characters";
              return false;
            }
            config.*field = value;
            return true;
          }};
}

// The pages the menus open: only a web address opens, so anything else is refused at start-up
// rather than when a player taps the button.
template <class Field>
SettingSpec webAddress(const char* key, const char* environment, Field field) {
  return {key, environment, [key, field](hub::Config& config, const std::string& value, std::string& error) {
            if (!platform::isWebAddress(value)) {
              error =
                  std::string("Setting ") + key + " '" + value + "' must be an http:// or https:// address";
              return false;
            }
            config.*field = value;
            return true;
          }};
}

// The push service knows the app by a GUID: 8-4-4-4-12 hexadecimal digits.
bool isGuid(const std::string& text) {
  // 32 digits and 4 hyphens make 36 characters. With groups of 8, 4, 4, 4 and 12 the hyphens fall
  // at 8, 13, 18 and 23.
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    // The cast matters because isxdigit is undefined for negative values, which a plain char above
    // 127 can have. Upper and lower case digits both pass.
    if (hyphen ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

// The one list behind the file, the environment, the flags and the help text, so a new setting is
// added here alone. It is built on the first call and never changes afterwards: pointers to its
// entries stay valid, and an entry's index also finds its typed value in TypedOptions.
const std::vector<SettingSpec>& settingSpecs() {
  static const std::vector<SettingSpec> specs = {
      {"appVersion", "ARCADEHUB_APP_VERSION",
       [](hub::Config& c, const std::string& v, std::string& error) {
         const auto version = hub::parseDecimal(v);
         // The sign is tested on the text and not on the number, so "-0" is refused too. The text
         // itself is stored, and the scene builder parses it again for the version gate.
         if (!version || v.starts_with('-')) {
           error = "App version '" + v +
                   "' is not a decimal number such as 1.4 (one point at most, not negative)";
           return false;
         }
         c.appVersion = v;
         return true;
       }},
      text("testAccountEmail", "ARCADEHUB_TEST_ACCOUNT_EMAIL", &hub::Config::testAccountEmail),
      sixCharacters("signUpEventToken", "ARCADEHUB_SIGN_UP_EVENT_TOKEN", &hub::Config::signUpEventToken),
      sixCharacters("signInEventToken", "ARCADEHUB_SIGN_IN_EVENT_TOKEN", &hub::Config::signInEventToken),
      {"pushAppId", "ARCADEHUB_PUSH_APP_ID",
       [](hub::Config& c, const std::string& v, std::string& error) {
         if (!isGuid(v)) {
           error = "Push app id '" + v + "' must be a GUID: 8-4-4-4-12 hexadecimal digits with hyphens";
           return false;
         }
         c.pushAppId = v;
         return true;
       }},
      webAddress("storePageUrl", "ARCADEHUB_STORE_PAGE_URL", &hub::Config::storePageUrl),
      webAddress("socialPageUrl", "ARCADEHUB_SOCIAL_PAGE_URL", &hub::Config::socialPageUrl),
      {"dataDir", "ARCADEHUB_DATA_DIR",
       [](hub::Config& c, const std::string& v, std::string& error) {
         if (v.empty()) {
           error =
               "Data folder '' must name a folder (an empty one would scatter the data files in the "
               "current folder)";
           return false;
         }
         c.dataDir = v;
         return true;
       }},
      {"cloudDir", "ARCADEHUB_CLOUD_DIR",
       [](hub::Config& c, const std::string& v, std::string&) {
         c.cloudDir = v;
         return true;
       }},
      {"cloudLatency", "ARCADEHUB_CLOUD_LATENCY",
       [](hub::Config& c, const std::string& v, std::string& error) {
         double seconds = 0;
         // Both bounds are included: 0 and 60 pass, 60.5 does not. parseNumber has already ruled
         // out infinities and "nan".
         if (!parseNumber(v, seconds) || seconds < 0 || seconds > 60) {
           error = "Cloud latency '" + v + "' must be a number of seconds from 0 to 60";
           return false;
         }
         c.cloudLatencySeconds = seconds;
         return true;
       }},
      {"cloudUrl", "ARCADEHUB_CLOUD_URL",
       [](hub::Config& c, const std::string& v, std::string& error) {
         std::string why;
         // An empty address skips the parser and is stored, so a later source can clear an address
         // that an earlier one gave.
         if (!v.empty() && !platform::parseCloudUrl(v, why)) {
           error = "Cloud address '" + v + "': " + why;
           return false;
         }
         c.cloudUrl = v;
         return true;
       }},
      {"cloudTimeout", "ARCADEHUB_CLOUD_TIMEOUT",
       [](hub::Config& c, const std::string& v, std::string& error) {
         double seconds = 0;
         // Unlike the latency, the timeout cannot be 0: the smallest value accepted is 0.05.
         if (!parseNumber(v, seconds) || seconds < 0.05 || seconds > 120) {
           error = "Cloud timeout '" + v + "' must be a number of seconds from 0.05 to 120";
           return false;
         }
         c.cloudTimeoutSeconds = seconds;
         return true;
       }},
      {"cloudCaFile", "ARCADEHUB_CLOUD_CA_FILE",
       [](hub::Config& c, const std::string& v, std::string&) {
         c.cloudCaFile = v;
         return true;
       }},
      {"interstitialCap", "ARCADEHUB_INTERSTITIAL_CAP",
       [](hub::Config& c, const std::string& v, std::string& error) {
         double seconds = 0;
         if (!parseNumber(v, seconds) || seconds < 0 || seconds > 3600) {
           error = "Interstitial cap '" + v + "' must be a number of seconds from 0 to 3600";
           return false;
         }
         c.interstitialCapSeconds = seconds;
         return true;
       }},
      {"seed", "ARCADEHUB_SEED",
       [](hub::Config& c, const std::string& v, std::string& error) {
         auto seed = hub::parseInteger(v);
         // Negative numbers are refused before the cast below, which would turn -1 into
         // 4294967295.
         if (!seed || *seed < 0) {
           error = "Seed '" + v + "' must be a whole number from 0 to 2147483647";
           return false;
         }
         c.seed = static_cast<std::uint32_t>(*seed);
         return true;
       }},
      {"adPolicy", "ARCADEHUB_AD_POLICY",
       [](hub::Config& c, const std::string& v, std::string& error) {
         // The words are compared exactly, so "Watch" is refused.
         if (v == "watch") {
           c.adPolicy = platform::AdPolicy::WatchToEnd;
         } else if (v == "close") {
           c.adPolicy = platform::AdPolicy::CloseEarly;
         } else if (v == "fail") {
           c.adPolicy = platform::AdPolicy::FailToLoad;
         } else {
           error = "Ad policy '" + v + "' must be watch, close or fail";
           return false;
         }
         return true;
       }},
      {"pushPermission", "ARCADEHUB_PUSH_PERMISSION",
       [](hub::Config& c, const std::string& v, std::string& error) {
         if (v != "granted" && v != "denied") {
           error = "Push permission '" + v + "' must be granted or denied";
           return false;
         }
         // Only the two accepted words reach this line, so anything other than "granted" is
         // "denied" here.
         c.pushPermissionGranted = v == "granted";
         return true;
       }},
      {"developerKeys", "ARCADEHUB_DEVELOPER_KEYS",
       [](hub::Config& c, const std::string& v, std::string& error) {
         if (v != "on" && v != "off") {
           error = "Developer keys '" + v + "' must be on or off";
           return false;
         }
         c.developerKeys = v == "on";
         return true;
       }},
  };
  return specs;
}

// Names must match exactly, capitals included. Null means an unknown setting, which the file
// reader reports as an error.
const SettingSpec* findSpec(const std::string& key) {
  for (const auto& spec : settingSpecs()) {
    if (key == spec.key) return &spec;
  }
  return nullptr;
}

// Command-line flag for a setting: appVersion -> --app-version.
std::string flagOf(const std::string& key) {
  // Each capital becomes a hyphen and a small letter: cloudCaFile gives --cloud-ca-file. A run of
  // capitals would be split letter by letter, so "cloudURL" would give --cloud-u-r-l; the keys
  // therefore capitalise just the first letter of a word.
  std::string flag = "--";
  for (char c : key) {
    if (c >= 'A' && c <= 'Z') {
      flag += '-';
      flag += static_cast<char>(c - 'A' + 'a');
    } else {
      flag += c;
    }
  }
  return flag;
}

// A config file is a flat object of settings; anything nested deeper than this is refused while
// it is read, so a hostile file cannot exhaust the stack.
constexpr std::size_t kMaxConfigDepth = 8;
// 1 << 20 is 1048576 bytes; a file of exactly that size is still accepted.
constexpr std::uintmax_t kMaxConfigBytes = 1 << 20;

// Why the file cannot be read as a config file, or nothing when it can.
std::optional<std::string> unreadable(const std::filesystem::path& file) {
  std::error_code error;
  const auto status = std::filesystem::status(file, error);
  if (error) return error.message();
  // Refuses folders, devices and pipes before anything is opened. The status follows symbolic
  // links, so a link to a regular file passes.
  if (!std::filesystem::is_regular_file(status)) return "it is not a file";
  if (std::filesystem::file_size(file, error) > kMaxConfigBytes) return "it is larger than 1 MiB";
  if (error) return error.message();
  return std::nullopt;
}

bool applyFile(const std::filesystem::path& file, hub::Config& config, std::string& error) {
  if (auto problem = unreadable(file)) {
    error = "Cannot read the config file " + file.string() + ": " + *problem;
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "Cannot read the config file " + file.string();
    return false;
  }
  // The parser callback below reports through these three variables, and they are read once the
  // parse is over.
  bool tooDeep = false;
  std::set<std::string> keys;
  std::optional<std::string> repeatedKey;
  // A setting written twice would silently take one of its two values: refuse it instead.
  const nlohmann::json::parser_callback_t check = [&](int depth, nlohmann::json::parse_event_t event,
                                                      nlohmann::json& parsed) {
    const bool opens = event == nlohmann::json::parse_event_t::object_start ||
                       event == nlohmann::json::parse_event_t::array_start;
    // The outermost object opens at depth 0, so eight levels are accepted and the opening of a
    // ninth, at depth 8, sets the flag.
    if (opens && static_cast<std::size_t>(depth) >= kMaxConfigDepth) tooDeep = true;
    // Depth 1 holds the names of the settings themselves. Repeats have to be caught during the
    // parse, because the finished object keeps one value per name. Testing `repeatedKey` first
    // preserves the first repeated name for the message.
    if (event == nlohmann::json::parse_event_t::key && depth == 1 && !repeatedKey &&
        !keys.insert(parsed.get<std::string>()).second) {
      repeatedKey = parsed.get<std::string>();
    }
    // Returning false makes the parser discard the value, so nothing is kept from the point where
    // the nesting became too deep.
    return !tooDeep;
  };
  // The last argument turns exceptions off: a syntax error gives a discarded value, which is
  // tested below.
  nlohmann::json json = nlohmann::json::parse(in, check, false);
  // Tested before the general check, because a discarded document would otherwise be reported as
  // not being a JSON object, which hides the real reason.
  if (tooDeep) {
    error = "The config file " + file.string() + " is nested too deeply to be a list of settings";
    return false;
  }
  if (repeatedKey) {
    error = "Setting '" + *repeatedKey + "' is given twice in " + file.string();
    return false;
  }
  if (json.is_discarded() || !json.is_object()) {
    error = "The config file " + file.string() + " is not a JSON object";
    return false;
  }
  // The library's object is sorted by name, so settings are applied in alphabetical order and not
  // in the file's. A refusal can leave earlier ones already stored; loadConfig then returns no
  // configuration at all.
  for (const auto& [key, value] : json.items()) {
    // Caught ahead of the table lookup, which would merely call it an unknown setting.
    if (key == "accountPassword") {
      error = "Setting 'accountPassword' in " + file.string() +
              " is no longer used: every player types a password of their own; remove it";
      return false;
    }
    const SettingSpec* spec = findSpec(key);
    if (!spec) {
      error = "Unknown setting '" + key + "' in " + file.string();
      return false;
    }
    if (value.is_structured()) {
      error = "Setting '" + key + "' in " + file.string() + " must be a text or a number";
      return false;
    }
    // Strings are taken as they are, since dump() would put quotes around them. Other values
    // become their JSON text, so 1.4 turns into "1.4" and then passes the same check as a typed
    // value. A bare true becomes "true", which developerKeys refuses because it wants on or off.
    std::string textValue = value.is_string() ? value.get<std::string>() : value.dump();
    if (!spec->apply(config, textValue, error)) {
      error += " (in " + file.string() + ")";
      return false;
    }
  }
  return true;
}

}  // namespace

namespace {

// The values of the options, as typed, before they are checked.
struct TypedOptions {
  // Held as text so that the checks and messages here apply, and not the parser's own number
  // conversion. Empty stands for not given.
  std::string frames, seconds;
  // One slot per entry of the settings table, at the same index. The parser binds to the elements
  // themselves, so the vector must not be resized once the parser has been made.
  std::vector<std::string> settings = std::vector<std::string>(settingSpecs().size());
};

// One parser for the command line and its --help. Each option may be given once.
std::unique_ptr<CLI::App> makeParser(CommandLine& line, TypedOptions& typed) {
  // The options write into `line` and `typed` by reference, so both must outlive the parser that
  // is returned.
  auto parser = std::make_unique<CLI::App>("The arcade hub: three games and their competition.", "arcadehub");
  // Set before the first option is added, because CLI11 hands these defaults to an option when it
  // is created. Options added earlier would miss the rule against repeats.
  parser->option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::Throw);
  parser->add_flag("--headless", line.headless, "run without a window (with --frames, --script or --bot)");
  parser->add_option("--frames", typed.frames, "run N frames and exit (at most 5184000, one day of play)")
      ->type_name("N");
  parser->add_option("--seconds", typed.seconds, "let the bot play S simulated seconds (at most 86400)")
      ->type_name("S");
  parser->add_option("--script", line.script, "run an automation script (see docs/AUTOMATION.md)")
      ->type_name("FILE");
  parser
      ->add_option("--bot", line.bot, "let a bot play and print a JSON line: lanedash, skyhoop or splashrun")
      ->type_name("GAME");
  parser
      ->add_option("--screenshot", line.screenshot,
                   "render a scene to a PNG without a display (with --scene)")
      ->type_name("FILE");
  parser
      ->add_option("--replay", line.replay,
                   "play a stored run again: in a window, with --headless print how it ended, with "
                   "--screenshot draw its last frame")
      ->type_name("FILE");
  parser
      ->add_option("--record", line.record,
                   "with --headless --bot: write the longest run the bot played to FILE as a stored replay")
      ->type_name("FILE");
  parser->add_option("--scene", line.scene, "move on to that scene after start-up")->type_name("NAME");
  parser->add_option("--config", line.configFile, "read settings from a JSON file")->type_name("FILE");
  const auto& specs = settingSpecs();
  // The index ties a flag to its slot in typed.settings; parseCommandLine walks the same table to
  // read the values back.
  for (std::size_t i = 0; i < specs.size(); ++i) {
    parser
        ->add_option(flagOf(specs[i].key), typed.settings[i],
                     std::string("(also ") + specs[i].environment + ")")
        ->type_name("VALUE")
        ->group("Settings (also in the config file and as ARCADEHUB_* environment variables)");
  }
  parser->footer(
      "Without a seed setting a window draws its own seed at each launch and logs it (--seed K replays it);\n"
      "runs without a window play with seed 0.\n");
  return parser;
}

}  // namespace

// Builds a parser on values that are thrown away, just to print its help. The text therefore lists
// the same options that parsing accepts.
std::string usage() {
  CommandLine line;
  TypedOptions typed;
  return makeParser(line, typed)->help();
}

// Checks the run options and how they combine. Setting values are only collected here as
// overrides; loadConfig checks them, after the file and the environment.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, std::string& error) {
  CommandLine line;
  TypedOptions typed;
  auto parser = makeParser(line, typed);
  std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes the arguments last first
  try {
    // CLI11 reports a request for help as an exception derived from ParseError, so its handler has
    // to stand before the general one. Help also returns at once, ahead of the checks on combined
    // options.
    parser->parse(reversed);
  } catch (const CLI::CallForHelp&) {
    line.help = true;
    return line;
  } catch (const CLI::ParseError& refusal) {
    error = std::string(refusal.what()) + " (see --help)";
    return std::nullopt;
  }
  if (!typed.frames.empty()) {
    auto n = hub::parseInteger(typed.frames);
    if (!n || !runnableFrames(*n)) {
      error = "--frames " + framesRefusal(typed.frames);
      return std::nullopt;
    }
    line.frames = *n;
  }
  if (!typed.seconds.empty()) {
    double seconds = 0;
    if (!parseNumber(typed.seconds, seconds) || !runnableSeconds(seconds)) {
      error = "--seconds " + secondsRefusal(typed.seconds);
      return std::nullopt;
    }
    line.seconds = seconds;
  }
  const auto& specs = settingSpecs();
  for (std::size_t i = 0; i < specs.size(); ++i) {
    // Asks whether the flag was given and not whether its value is empty, so an empty cloud
    // address typed on the command line still overrides the other sources.
    if (parser->count(flagOf(specs[i].key)) > 0) line.overrides.emplace_back(specs[i].key, typed.settings[i]);
  }
  if (line.bot && *line.bot != "lanedash" && *line.bot != "skyhoop" && *line.bot != "splashrun") {
    error = "Unknown bot '" + *line.bot + "': the bots that play are lanedash, skyhoop and splashrun";
    return std::nullopt;
  }
  // This also covers --record further down, which requires a bot and so needs no check of its own
  // for the seconds.
  if (line.bot && !line.seconds) {
    error = "--bot needs --seconds S";
    return std::nullopt;
  }
  // --headless and --screenshot are absent from this list because a replay can be combined with
  // them.
  if (line.replay && (line.bot || line.script || line.scene || line.frames)) {
    error = "--replay plays the stored run alone: it takes no --bot, --script, --scene or --frames";
    return std::nullopt;
  }
  if (line.record && (!line.headless || !line.bot || line.script || line.screenshot)) {
    error =
        "--record writes a bot's run: it needs --headless --bot GAME --seconds S, and no --script or "
        "--screenshot";
    return std::nullopt;
  }
  // A screenshot needs something to draw: either a named scene or the last frame of a stored run.
  if (line.screenshot && !line.scene && !line.replay) {
    error = "--screenshot needs --scene NAME (or --replay FILE)";
    return std::nullopt;
  }
  return line;
}

// The environment is read through the function passed in, so a caller can supply its own variables
// in place of the process's.
std::optional<hub::Config> loadConfig(const CommandLine& commandLine,
                                      const std::function<const char*(const char*)>& getenv,
                                      std::string& error) {
  hub::Config config;
  config.dataDir = platform::dataDirFrom(getenv("XDG_DATA_HOME"), getenv("HOME"));

  // The data folder decides where the default config file is, so find it first.
  auto dataDirOverride = [&]() -> std::optional<std::string> {
    std::optional<std::string> found;
    if (const char* env = getenv("ARCADEHUB_DATA_DIR")) found = env;
    // Read after the environment so that the command line wins, the same order as in the passes
    // below.
    for (const auto& [key, value] : commandLine.overrides) {
      if (key == "dataDir") found = value;
    }
    return found;
  }();
  // Used unchecked at this point, just to find the default file. The same value goes through its
  // check in the later passes, where an empty folder name is refused.
  if (dataDirOverride) config.dataDir = *dataDirOverride;

  std::filesystem::path file;
  // A file named on the command line is always handed to the reader, whose failure ends the
  // loading. The default file is optional and is passed over when it does not exist. A dataDir
  // written inside the file comes too late to change which file is read.
  if (commandLine.configFile) {
    file = *commandLine.configFile;
  } else if (std::error_code ignored; std::filesystem::exists(config.dataDir / "arcadehub.json", ignored)) {
    file = config.dataDir / "arcadehub.json";
  }
  if (!file.empty() && !applyFile(file, config, error)) return std::nullopt;

  for (const auto& spec : settingSpecs()) {
    // A variable that is set but empty counts as given: it is passed to the check and can override
    // the file's value.
    if (const char* env = getenv(spec.environment)) {
      if (!spec.apply(config, env, error)) {
        error += std::string(" (from ") + spec.environment + ")";
        return std::nullopt;
      }
    }
  }
  for (const auto& [key, value] : commandLine.overrides) {
    // The lookup result is used without a null test because parseCommandLine takes its keys from
    // the same table. Code that fills the overrides in another way must keep to those names.
    if (!findSpec(key)->apply(config, value, error)) return std::nullopt;
  }
  return config;
}

}  // namespace app
