#pragma once

#include <string>

namespace engine {
class Runtime;
}
namespace platform {
class Advertising;
class Device;
}  // namespace platform

namespace skyhoop {

// The outside services the game talks to. Either may be missing (a test without them): the
// caller then skips the request, and the log says so once per service and run.
platform::Advertising* advertising(engine::Runtime& runtime);
platform::Device* device(engine::Runtime& runtime);

// Opens an address of the configuration in the device's browser; an empty one is logged.
void openConfiguredPage(engine::Runtime& runtime, const std::string& address, const char* what);

}  // namespace skyhoop
