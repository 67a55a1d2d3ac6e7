#include "lanedash/services.h"

#include <string>

#include "engine/runtime.h"
#include "platform/device/device.h"
#include "platform/services/advertising.h"

namespace lanedash {

namespace {
// Which missing services have been reported in this run, so a long game does not flood the log.
struct MissingServiceNotes {
  bool advertising = false;
  bool device = false;
};

void noteMissing(engine::Runtime& runtime, bool& noted, std::string_view what) {
  if (noted) return;
  noted = true;
  runtime.log().warning("No " + std::string(what) + " service: its requests are skipped");
}
}  // namespace

platform::Advertising* advertising(engine::Runtime& runtime) {
  auto* service = runtime.service<platform::Advertising>();
  if (!service) noteMissing(runtime, runtime.statics<MissingServiceNotes>().advertising, "advertising");
  return service;
}

platform::Device* device(engine::Runtime& runtime) {
  auto* service = runtime.service<platform::Device>();
  if (!service) noteMissing(runtime, runtime.statics<MissingServiceNotes>().device, "device");
  return service;
}

}  // namespace lanedash
