/*
 * Looks up the advertising and device services and hands back null when one is not registered, so
 * callers test the pointer before use. Both go through one lookup, whose warnings are limited by
 * flags kept in the runtime's statics.
 */
#include "skyhoop/services.h"

#include <string>

#include "engine/runtime.h"
#include "platform/device/device.h"
#include "platform/services/advertising.h"

namespace skyhoop {

namespace {
struct MissingServiceNotes {
  bool advertising = false;
  bool device = false;
};

// The member pointer picks the flag that belongs to the service, so a missing device is still
// reported after a missing advertising service has been.
template <class Service>
Service* lookUp(engine::Runtime& runtime, bool MissingServiceNotes::*noted, const char* what) {
  auto* service = runtime.service<Service>();
  bool& said = runtime.statics<MissingServiceNotes>().*noted;
  if (!service && !said) {
    said = true;
    runtime.log().warning(std::string("Skyhoop: no ") + what + " service; its requests are skipped");
  }
  return service;
}
}  // namespace

platform::Advertising* advertising(engine::Runtime& runtime) {
  return lookUp<platform::Advertising>(runtime, &MissingServiceNotes::advertising, "advertising");
}

platform::Device* device(engine::Runtime& runtime) {
  return lookUp<platform::Device>(runtime, &MissingServiceNotes::device, "device");
}

void openConfiguredPage(engine::Runtime& runtime, const std::string& address, const char* what) {
  if (address.empty()) {
    runtime.log().warning(std::string("No address is configured for the ") + what);
    return;
  }
  if (auto* phone = device(runtime)) phone->openUrl(address);
}

}  // namespace skyhoop
