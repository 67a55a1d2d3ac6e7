#pragma once

#include <string_view>

namespace engine {
class Runtime;
}
namespace platform {
class Advertising;
class Device;
}  // namespace platform

namespace lanedash {

// The outside services the game talks to. Either may be missing (a test without them):
// the caller then skips the request, and the runtime's log says so once per service.
platform::Advertising* advertising(engine::Runtime& runtime);
platform::Device* device(engine::Runtime& runtime);

}  // namespace lanedash
