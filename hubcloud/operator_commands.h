#pragma once

#include "hubcloud/command_line.h"

namespace hubcloud {

// The operator's commands on the store (set-version ... standings, see commands.h and
// commands_competition.h), each a subcommand of `hubcloud` with its arguments and their checks.
void addOperatorCommands(CLI::App& hubcloud, Chosen& chosen);

}  // namespace hubcloud
