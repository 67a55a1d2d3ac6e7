#pragma once

#include <filesystem>
#include <memory>
#include <ostream>
#include <span>
#include <string>

#include "server/store.h"

namespace hubcloud {

enum ExitCode { kOk = 0, kStoreFailed = 1, kUsage = 2 };

// Each command checks its own arguments (those after the command's name) before it touches the
// cloud in `cloudDir`, writes what it did or found to `out` and any problem to `err`, and returns
// the process's exit code. Reading commands never create a cloud that is not there.
int setVersion(const std::filesystem::path& cloudDir, std::span<const std::string> args, std::ostream& out,
               std::ostream& err);
// `set-period YEAR MONTH DAY HOUR [--game first|second]`: one game's end (the second's unless told).
int setPeriod(const std::filesystem::path& cloudDir, std::span<const std::string> args, std::ostream& out,
              std::ostream& err);
int top(const std::filesystem::path& cloudDir, std::span<const std::string> args, std::ostream& out,
        std::ostream& err);
int users(const std::filesystem::path& cloudDir, std::span<const std::string> args, std::ostream& out,
          std::ostream& err);
// A full integrity check of cloud.db that changes nothing: exit 0 when it is sound, 1 with what is
// wrong when it is not. (Every opening already quick-checks the file and moves a damaged one aside.)
int check(const std::filesystem::path& cloudDir, std::span<const std::string> args, std::ostream& out,
          std::ostream& err);

// The prizes of the places, first place first (one argument each): how many win and what, in the
// one setting every game's prize panel reads.
int setPrizes(const std::filesystem::path& cloudDir, std::span<const std::string> args, std::ostream& out,
              std::ostream& err);
// Prints a one-time code with which the account's player sets a new password in the app (as a
// mailed code would), for the support desk to pass on. It replaces a code sent before.
int resetPassword(const std::filesystem::path& cloudDir, std::span<const std::string> args, std::ostream& out,
                  std::ostream& err);
// The competition store in `cloudDir` (a cloud.db folder or a PostgreSQL address), or nothing (and
// the reason on `err`) when it cannot be opened. `mustExist` keeps a reading command from
// creating an empty cloud where there was none.
std::unique_ptr<server::Store> openCompetitionStore(const std::filesystem::path& cloudDir, bool mustExist,
                                                    std::ostream& err);

}  // namespace hubcloud
