// Filled shapes at a window size that scales the layout by an uneven factor: no row or
// column of a shape, or of the picture beside the letterbox bars, may be left unpainted.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/button.h"
#include "tests/desktop/desktop_fixture.h"

namespace desktop::test {
namespace {

using engine::Color;
using engine::Rect;

struct SeamCase {
  const char* name;
  int width, height;
};

void PrintTo(const SeamCase& c, std::ostream* out) {
  *out << c.name;
}

class Seams : public ::testing::TestWithParam<SeamCase> {};

// A rounded button drawn as triangles: its middle column is its colour from just below its
// top edge to just above its bottom edge, with no line of the background through it.
TEST_P(Seams, RoundedButtonHasNoGapRows) {
  const Color fill = Color::rgb(250, 140, 41);
  const Rect rect{80, 1245, 440, 130};
  BareScene scene([&](engine::Runtime& rt) {
    auto& button = placed(rt, "Button", rect).add<engine::Button>();
    button.normalColor = button.pressedColor = fill;
  });
  SurfacePtr frame = scene.draw(GetParam().width, GetParam().height);
  ASSERT_TRUE(frame);
  const Rect shown = Letterbox::fit(GetParam().width, GetParam().height).toWindow(rect);
  const int x = static_cast<int>(shown.center().x);
  for (int y = static_cast<int>(std::ceil(shown.y)) + 1; y < static_cast<int>(shown.y + shown.height) - 1;
       ++y) {
    Rgba pixel = pixelAt(*frame, x, y);
    EXPECT_TRUE(pixel.near(toRgba(fill))) << "row " << y << ": " << pixel;
  }
}

// The picture reaches the letterbox bars: the last window column and row that lie wholly
// inside the picture show the camera's background, not the black of the bars.
TEST_P(Seams, PictureMeetsTheBars) {
  BareScene scene([](engine::Runtime&) {});
  SurfacePtr frame = scene.draw(GetParam().width, GetParam().height);
  ASSERT_TRUE(frame);
  const Rect picture = Letterbox::fit(GetParam().width, GetParam().height)
                           .toWindow(Rect{0, 0, engine::kReferenceWidth, engine::kReferenceHeight});
  const int lastColumn = static_cast<int>(std::floor(picture.x + picture.width)) - 1;
  const int lastRow = static_cast<int>(std::floor(picture.y + picture.height)) - 1;
  const int firstColumn = static_cast<int>(std::ceil(picture.x));
  const int firstRow = static_cast<int>(std::ceil(picture.y));
  const Rgba background = toRgba(BareScene::kBackground);
  const int midX = static_cast<int>(picture.center().x), midY = static_cast<int>(picture.center().y);
  EXPECT_TRUE(pixelAt(*frame, lastColumn, midY).near(background)) << pixelAt(*frame, lastColumn, midY);
  EXPECT_TRUE(pixelAt(*frame, firstColumn, midY).near(background)) << pixelAt(*frame, firstColumn, midY);
  EXPECT_TRUE(pixelAt(*frame, midX, lastRow).near(background)) << pixelAt(*frame, midX, lastRow);
  EXPECT_TRUE(pixelAt(*frame, midX, firstRow).near(background)) << pixelAt(*frame, midX, firstRow);
}

INSTANTIATE_TEST_SUITE_P(UnevenScales, Seams,
                         ::testing::Values(SeamCase{"Landscape1600x900", 1600, 900},
                                           SeamCase{"Portrait700x1000", 700, 1000},
                                           SeamCase{"Odd333x777", 333, 777}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace desktop::test
