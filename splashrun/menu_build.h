#pragma once

namespace engine {
class Runtime;
}

namespace splashrun {

class Level_Manager_Script;
class Cost_Manager_Script;
class Player_Script;

// The interface of the scene: the in-run labels and buttons, the start panel with the
// force-update panel, the menu, the selection, competition, prizes, ranking, sign-up, pause and
// continue panels, bound to the run manager, the selector and the runner.
void buildInterface(engine::Runtime& rt, Level_Manager_Script& manager, Cost_Manager_Script& selector,
                    Player_Script& runner);

}  // namespace splashrun
