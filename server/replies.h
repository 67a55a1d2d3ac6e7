#pragma once

#include <string_view>

#include "platform/cloud/auth.h"
#include "server/competition_service.h"

namespace server {

// The reply to a refused or failed request: the HTTP status that suits the authentication error
// (or the one given) and the error body the clients read.
Reply failed(const platform::AuthError& error);
Reply failed(unsigned status, std::string_view message);

}  // namespace server
