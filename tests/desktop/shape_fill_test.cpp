// Translucent shapes filled by the painter on SDL's software renderer: each pixel of a shape is
// blended once, none is left out inside it, and nothing is painted beyond it.
#include <gtest/gtest.h>

#include <cmath>

#include "desktop/painter.h"
#include "tests/desktop/desktop_fixture.h"

namespace desktop::test {
namespace {

using engine::Color;
using engine::Sprite;

struct ShapeCase {
  const char* name;
  Sprite sprite;
  float angleDegrees;
  double area;  // in pixels, of the true shape
};

void PrintTo(const ShapeCase& c, std::ostream* out) {
  *out << c.name;
}

class TranslucentShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(TranslucentShapes, EachPixelIsBlendedOnceOverTheShapesArea) {
  const ShapeCase& c = GetParam();
  SurfacePtr frame(SDL_CreateRGBSurfaceWithFormat(0, 400, 400, 32, SDL_PIXELFORMAT_ARGB8888));
  ASSERT_TRUE(frame);
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(frame.get());
  ASSERT_TRUE(sdl) << SDL_GetError();
  const Color paper = Color::white();
  const Color ink{0.1f, 0.2f, 0.5f, 0.6f};
  {
    Painter painter(*sdl);
    painter.clear(paper);
    painter.fillShape(c.sprite, {200.3f, 199.6f}, {1, 1}, c.angleDegrees, ink);
    SDL_RenderPresent(sdl);
  }
  SDL_DestroyRenderer(sdl);

  const Rgba once = blend(ink, paper);
  int painted = 0, wrong = 0;
  for (int y = 0; y < frame->h; ++y) {
    for (int x = 0; x < frame->w; ++x) {
      const Rgba pixel = pixelAt(*frame, x, y);
      if (pixel.near(toRgba(paper))) continue;
      ++painted;
      if (!pixel.near(once)) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0) << "pixels blended more than once (or not with the shape's colour)";
  // The rim is drawn as a polygon on the pixel grid: a few percent off the true shape at most.
  EXPECT_NEAR(painted, c.area, 0.03 * c.area);
}

constexpr double kPi = 3.14159265358979;

INSTANTIATE_TEST_SUITE_P(
    Shapes, TranslucentShapes,
    ::testing::Values(ShapeCase{"TurnedSquare", Sprite::rect({160, 160}), 30, 160.0 * 160},
                      ShapeCase{"TurnedRoundedBar", Sprite::rounded({300, 60}, 0.3f), 17,
                                300.0 * 60 - (4 - kPi) * 18 * 18},
                      ShapeCase{"UprightRoundedPanel", Sprite::rounded({250, 142}, 0.12f), 0,
                                250.0 * 142 - (4 - kPi) * 17.04 * 17.04},
                      ShapeCase{"Circle", Sprite::circle(220), 0, kPi * 110 * 110},
                      ShapeCase{"Diamond", Sprite::diamond({120, 200}), 0, 120.0 * 200 / 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace desktop::test
