#pragma once

#include <string>

namespace engine {
class Runtime;
}

namespace app {

// The screen of a game that is not in the hub yet: its title, a short notice and a button
// back to `backScene`.
void buildComingSoonScene(engine::Runtime& runtime, const std::string& title, const std::string& backScene);

}  // namespace app
