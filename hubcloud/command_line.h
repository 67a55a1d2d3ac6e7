#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace hubcloud {

// What the command line asks for, filled in as CLI11 reads it: the store the operator named
// (--store or --cloud-dir, before or after the command) and the command, run once the whole line
// is read and checked. `run` returns the process's exit code.
struct Chosen {
  std::string store;
  std::function<int(std::ostream& out, std::ostream& err)> run;
};

// Adds the subcommand `name`, which sets `command` to be run when the line names it. Its options
// may each be given once, like hubcloud's own.
CLI::App* addCommand(CLI::App& hubcloud, Chosen& chosen, const char* name, const std::string& description,
                     std::function<int(std::ostream& out, std::ostream& err)> command);

// A whole number from `least` to `most` in decimal digits, and nothing else ("+1", "0x10", " 1"
// and "1.0" are refused). It leaves the number in plain digits ("010" becomes 10), which CLI11
// then reads into the option's variable: apply it with `transform`.
CLI::Validator wholeNumber(std::int64_t least, std::int64_t most);
// As wholeNumber, with no upper limit but the type's.
CLI::Validator wholeNumberFrom(std::int64_t least);
// The text is not empty ("--store ''" would mean the current folder by accident).
CLI::Validator notEmpty(const std::string& what);
// Refuses an empty value of each of the command's options that take one ("--port-file ''" would
// quietly mean no file). Call it once the options are added.
void refuseEmptyValues(CLI::App& command);
// One of the competition's games: skyhoop, lanedash or splashrun2.
CLI::Validator competitionGame();

}  // namespace hubcloud
