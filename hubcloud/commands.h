#pragma once

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/cloud/competition_period.h"
#include "server/store.h"

namespace hubcloud {

enum ExitCode { kOk = 0, kStoreFailed = 1, kUsage = 2 };

// Each command takes its arguments as the command line read and checked them (see
// operator_commands.cpp), works on the cloud in `cloudDir`, writes what it did or found to `out`
// and any problem to `err`, and returns the process's exit code. Reading commands never create a
// cloud that is not there.

// `set-version VERSION`: the newest app version, a decimal number such as 1.5 kept as typed.
int setVersion(const std::filesystem::path& cloudDir, const std::string& version, std::ostream& out,
               std::ostream& err);

// When one game's competition period ends, in the device's local time.
struct PeriodEnd {
  int year = 0, month = 0, day = 0, hour = 0;
  platform::PeriodGame game = platform::PeriodGame::Second;
};
// `set-period YEAR MONTH DAY HOUR [--game first|second]`; refuses a day the month does not have.
int setPeriod(const std::filesystem::path& cloudDir, const PeriodEnd& end, std::ostream& out,
              std::ostream& err);
int top(const std::filesystem::path& cloudDir, const std::string& game, std::ostream& out, std::ostream& err);
int users(const std::filesystem::path& cloudDir, std::ostream& out, std::ostream& err);
// A full integrity check of cloud.db that changes nothing: exit 0 when it is sound, 1 with what is
// wrong when it is not. (Every opening already quick-checks the file and moves a damaged one aside.)
int check(const std::filesystem::path& cloudDir, std::ostream& out, std::ostream& err);

// The prizes of the places, first place first: how many win and what, in the one setting every
// game's prize panel reads.
int setPrizes(const std::filesystem::path& cloudDir, const std::vector<std::string>& places,
              std::ostream& out, std::ostream& err);
// Prints a one-time code with which the account's player sets a new password in the app (as a
// mailed code would), for the support desk to pass on. It replaces a code sent before.
int resetPassword(const std::filesystem::path& cloudDir, const std::string& email, std::ostream& out,
                  std::ostream& err);
// The competition store in `cloudDir` (a cloud.db folder or a PostgreSQL address), or nothing (and
// the reason on `err`) when it cannot be opened. `mustExist` keeps a reading command from
// creating an empty cloud where there was none.
std::unique_ptr<server::Store> openCompetitionStore(const std::filesystem::path& cloudDir, bool mustExist,
                                                    std::ostream& err);

}  // namespace hubcloud
