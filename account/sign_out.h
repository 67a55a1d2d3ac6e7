#pragma once

#include <functional>

namespace engine {
class Runtime;
}

namespace account {

// Signs the player out: the device forgets the sign-in at once (the keys "LoggedIn", "username"
// and "email" that signing in stored; the best scores stay), and the authentication service ends
// the session. `done` runs on the main thread once the service has answered.
void signOutPlayer(engine::Runtime& runtime, std::function<void()> done = {});

// The games' sign-out control: signs out, then loads the scene shown again so that its menu
// shows the signed-out state.
void signOutAndReload(engine::Runtime& runtime);

}  // namespace account
