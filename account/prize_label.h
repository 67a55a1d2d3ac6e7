#pragma once

#include <string>

#include "engine/component.h"
#include "platform/cloud/prize_setting.h"

namespace account {

// The prize texts every game shows, made from the one prize setting of the cloud.
// "Dönem sonunda ilk 3 oyuncu ödül kazanır" (or "birinci" for one winner).
std::string prizeSummary(const platform::Prizes& prizes);
// The summary, then the prizes by place: one a line for up to four, else in one run.
std::string prizeText(const platform::Prizes& prizes);
// "2. Kablosuz kulaklık"; "7. sırada ödül yok" past the last winning place.
std::string prizeOfPlace(const platform::Prizes& prizes, int place);

// The prizes as the cloud last said (FireStoreManager reads them when the store opens), or the
// default until it has.
platform::Prizes currentPrizes(engine::Runtime& runtime);

// Keeps the label on its object showing a prize text: set when the object is shown and again
// when the cloud's setting arrives, so the panels of all games say the same. A text too long for
// the label's rectangle at its font size is drawn smaller (down to half), so no prize is cut off.
class PrizeLabel : public engine::Component {
 public:
  enum class Part { Whole, Summary, Place };
  Part part = Part::Whole;
  int place = 1;  // for Part::Place

  void onEnable() override { refresh(); }
  void refresh();

  std::unique_ptr<engine::Component> clone() const override { return std::make_unique<PrizeLabel>(*this); }

 private:
  float designedFontSize_ = 0;  // the label's own size, before any text made it smaller
};

// The largest font size up to `fontSize` (and no less than half of it) at which `text`, wrapped,
// is expected to fit a rectangle of `width` x `height` reference pixels.
float fittingFontSize(const std::string& text, float fontSize, float width, float height);

// Puts a PrizeLabel on the label's object and fills it now.
void showPrizes(engine::Object& labelObject, PrizeLabel::Part part = PrizeLabel::Part::Whole, int place = 1);

}  // namespace account
