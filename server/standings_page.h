#pragma once

#include <string>

#include "server/competition_service.h"

namespace server {

// The public standings page: the top ten of each game, the countdown to the period's end and the
// winners of the periods closed so far. Nicknames and scores only, never an e-mail. It fits a
// phone's screen, reloads itself every minute and counts down every second in the browser (the
// end is a wall-clock time, read in the browser's own time zone, as the devices read it).
std::string standingsPage(CompetitionService& service);

}  // namespace server
