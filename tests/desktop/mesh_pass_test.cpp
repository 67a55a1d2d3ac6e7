// The 3D pass: projection, clipping, culling, light, fog, order and the world bend, read from
// the triangles it builds and from software-drawn frames.
#include "desktop/mesh_pass.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/render/curved_world.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "tests/desktop/desktop_fixture.h"

namespace desktop::test {
namespace {

using engine::Color;
using engine::Mesh;
using engine::Vec2;
using engine::Vec3;

constexpr Color kSky = Color::rgb(100, 150, 200);
// 540 x 960 shows the reference layout at half size, without bars.
const Letterbox kBox = Letterbox::fit(kWidth, kHeight);

// A runtime with a perspective camera at the origin looking along +z (90 degrees up and
// down, so a view point (x, y, z) lands at x / (0.5625 z), y / z of the half sizes).
class MeshPassTest : public ::testing::Test {
 protected:
  MeshPassTest() : runtime_(quiet()) {
    engine::Object& c = runtime_.createObject("Main Camera");
    camera_ = &c.add<engine::Camera>();
    camera_->orthographic = false;
    camera_->fieldOfView = 90;
    camera_->nearClip = 0.5f;
    camera_->farClip = 100;
    camera_->backgroundColor = kSky;
  }

  static engine::RuntimeOptions quiet() {
    engine::RuntimeOptions options;
    options.echoLog = false;
    return options;
  }

  engine::Object& solid(std::shared_ptr<const Mesh> mesh, Vec3 at, Color color, Vec3 scale = {1, 1, 1}) {
    engine::Object& o = runtime_.createObject("Solid");
    o.transform().localPosition = at;
    o.transform().localScale = scale;
    auto& r = o.add<engine::MeshRenderer>();
    r.mesh = std::move(mesh);
    r.color = color;
    return o;
  }

  const MeshPass& build() {
    pass_.build(runtime_, *camera_, kBox);
    return pass_;
  }

  SurfacePtr draw() {
    SurfacePtr frame = renderToSurface(runtime_, kWidth, kHeight);
    EXPECT_TRUE(frame);
    return frame;
  }

  // Window pixels of a view point, worked out by hand from the camera above.
  static Vec2 expectedWindow(Vec3 view) {
    const float nx = view.x / (view.z * 0.5625f), ny = view.y / view.z;
    return {(nx + 1) * 0.5f * kWidth, (1 - ny) * 0.5f * kHeight};
  }

  // Signed area of an emitted triangle in window pixels (y down).
  static float windowArea(const SDL_Vertex* v) {
    return (v[1].position.x - v[0].position.x) * (v[2].position.y - v[0].position.y) -
           (v[2].position.x - v[0].position.x) * (v[1].position.y - v[0].position.y);
  }

  engine::Runtime runtime_;
  engine::Camera* camera_ = nullptr;
  MeshPass pass_;
};

TEST_F(MeshPassTest, ProjectsPointsWhereTheyAreWorkedOutByHand) {
  const PerspectiveView view(*camera_, {}, kBox);
  struct Case {
    Vec3 point;
    Vec2 window;
  };
  const Case cases[] = {{{0, 0, 5}, {270, 480}},
                        {{1, 2, 4}, {390, 240}},
                        {{-2.25f, -4, 4}, {0, 960}},
                        {{0.5625f * 8, 8, 8}, {540, 0}}};
  for (const Case& c : cases) {
    const Vec2 at = view.toWindow(view.toView(c.point));
    EXPECT_NEAR(at.x, c.window.x, 1e-3f);
    EXPECT_NEAR(at.y, c.window.y, 1e-3f);
    // The camera's own conversion agrees.
    const Vec2 reference = camera_->worldToScreen(c.point);
    EXPECT_NEAR(reference.x / 2, c.window.x, 1e-3f);
    EXPECT_NEAR(reference.y / 2, c.window.y, 1e-3f);
  }

  // Moved and turned to look along +x: a point straight ahead lands in the middle.
  camera_->transform().localPosition = {10, 5, -3};
  camera_->transform().localRotation = engine::Quat::euler(0, 90, 0);
  const PerspectiveView turned(*camera_, {}, kBox);
  const Vec2 ahead = turned.toWindow(turned.toView({14, 5, -3}));
  EXPECT_NEAR(ahead.x, 270, 1e-3f);
  EXPECT_NEAR(ahead.y, 480, 1e-3f);
  const Vec2 above = turned.toWindow(turned.toView({14, 7, -3}));
  EXPECT_NEAR(above.y, 240, 1e-3f) << "2 up at 4 ahead: half way to the top";
}

TEST_F(MeshPassTest, EmitsTheMeshesTrianglesAtTheirProjectedCorners) {
  const Vec3 a{-1, -1, 4}, b{0, 1, 4}, c{1, -1, 4};
  solid(Mesh::fromTriangles({a, b, c, {9, 9, 9}}, {{0, 1, 2}, {0, 1, 7}}), {}, Color::white());
  const auto& vertices = build().vertices();
  ASSERT_EQ(vertices.size(), 3u) << "the triangle naming a missing vertex is left out";
  const Vec3 corners[] = {a, b, c};
  for (std::size_t i = 0; i < 3; ++i) {
    const Vec2 expected = expectedWindow(corners[i]);
    EXPECT_NEAR(vertices[i].position.x, expected.x, 1e-3f);
    EXPECT_NEAR(vertices[i].position.y, expected.y, 1e-3f);
  }
}

TEST_F(MeshPassTest, TriangleCrossingTheNearPlaneIsCutNotDroppedOrTurned) {
  // One corner behind the camera: what is left in front is the quadrilateral between the two
  // far corners and the points where the sides meet the near plane (z = 0.5).
  const Vec3 a{-0.5f, -0.5f, 2}, b{0.5f, -0.5f, 2}, c{0, 0.5f, -1};
  solid(Mesh::fromTriangles({a, c, b}, {{0, 1, 2}}), {}, Color::white());
  const auto& vertices = build().vertices();
  ASSERT_EQ(vertices.size(), 6u) << "cut into two triangles";
  EXPECT_EQ(pass_.stats().clipped, 1u);
  const Vec2 corners[] = {expectedWindow(a), expectedWindow(b), expectedWindow({0.25f, 0, 0.5f}),
                          expectedWindow({-0.25f, 0, 0.5f})};
  for (const Vec2& corner : corners) {
    bool found = false;
    for (const SDL_Vertex& v : vertices) {
      found =
          found || (std::fabs(v.position.x - corner.x) < 1e-2f && std::fabs(v.position.y - corner.y) < 1e-2f);
    }
    EXPECT_TRUE(found) << "corner at " << corner.x << ", " << corner.y;
  }
  // Both pieces keep the turning order of the whole triangle seen on screen.
  const SDL_Vertex whole[] = {{{expectedWindow(a).x, expectedWindow(a).y}, {}, {}},
                              {{expectedWindow({0, 0.5f, 4}).x, expectedWindow({0, 0.5f, 4}).y}, {}, {}},
                              {{expectedWindow(b).x, expectedWindow(b).y}, {}, {}}};
  const float sign = windowArea(whole);
  EXPECT_GT(windowArea(&vertices[0]) * sign, 0);
  EXPECT_GT(windowArea(&vertices[3]) * sign, 0);
}

TEST_F(MeshPassTest, GroundReachingFarBeyondTheViewIsCutToItsEdgesWithoutCracks) {
  // Tiles that reach behind the camera and far to the sides: their shared edges are cut by the
  // near plane and the sides of the view, one triangle walking each edge the other way round.
  camera_->transform().localRotation = engine::Quat::euler(20, 7, 0);
  solid(Mesh::plane({400, 400}, 9, 9), {0, -1, 0}, Color::rgb(40, 160, 40));
  const auto& vertices = build().vertices();
  ASSERT_FALSE(vertices.empty());
  EXPECT_GT(pass_.stats().clipped, 0u);
  for (const SDL_Vertex& v : vertices) {
    // Within the view widened by a fifth on each side (and never behind the camera).
    EXPECT_GE(v.position.x, -0.1f * kWidth - 1);
    EXPECT_LE(v.position.x, 1.1f * kWidth + 1);
    EXPECT_LE(v.position.y, 1.1f * kHeight + 1);
  }
  SurfacePtr frame = draw();
  ASSERT_TRUE(frame);
  int skyPixels = 0;
  for (int y = kHeight / 2; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) skyPixels += pixelAt(*frame, x, y).near(toRgba(kSky), 0) ? 1 : 0;
  }
  EXPECT_EQ(skyPixels, 0) << "the ground covers the lower half of the frame";
  EXPECT_TRUE(pixelAt(*frame, kWidth / 2, 10).near(toRgba(kSky), 0)) << "and leaves the sky above";
}

TEST_F(MeshPassTest, BackFacesAndMeshesOutOfViewAreNotDrawn) {
  solid(Mesh::box(), {0, 0, 5}, Color::white());    // straight ahead: only its front face
  solid(Mesh::box(), {0, 0, -5}, Color::white());   // behind the camera
  solid(Mesh::box(), {50, 0, 5}, Color::white());   // far off to the right
  solid(Mesh::box(), {0, 0, 150}, Color::white());  // beyond the far clip
  const MeshPass& pass = build();
  EXPECT_EQ(pass.stats().meshesCulled, 3u);
  EXPECT_EQ(pass.stats().backFaces, 10u) << "of the box ahead, five faces look away";
  EXPECT_EQ(pass.vertices().size(), 6u);
}

TEST_F(MeshPassTest, FacesAreLitByTheSunPlusAmbient) {
  engine::Object& sunObject = runtime_.createObject("Sun");
  sunObject.transform().localRotation = engine::Quat::euler(90, 0, 0);  // shining straight down
  auto& sun = sunObject.add<engine::DirectionalLight>();
  sun.color = Color::white();
  sun.intensity = 0.6f;
  sun.ambient = Color::rgb(51, 51, 51);
  // Seen from above and in front: its top face and its front face.
  camera_->transform().localPosition = {0, 4, 0};
  camera_->transform().localRotation = engine::Quat::euler(40, 0, 0);
  solid(Mesh::box(), {0, 0, 5}, Color{1, 0.6f, 1, 1});
  const auto& vertices = build().vertices();
  ASSERT_EQ(vertices.size(), 12u);
  std::vector<SDL_Color> colours;
  for (const SDL_Vertex& v : vertices) colours.push_back(v.color);
  auto has = [&](Uint8 r, Uint8 g) {
    return std::any_of(colours.begin(), colours.end(), [&](SDL_Color c) { return c.r == r && c.g == g; });
  };
  EXPECT_TRUE(has(204, 122)) << "the top face turned to the sun: 0.2 + 0.6 of its colour";
  EXPECT_TRUE(has(51, 31)) << "the front face gets the ambient light alone";
}

TEST_F(MeshPassTest, FogTurnsFacesIntoTheBackgroundAtTheFarClip) {
  camera_->fogStart = 0.5f;  // fog from 50 to 100 ahead
  const Vec3 nearTri[] = {{-1, -1, 20}, {0, 1, 20}, {1, -1, 20}};
  const Vec3 midTri[] = {{-1, -1, 75}, {0, 1, 75}, {1, -1, 75}};
  const Vec3 farTri[] = {{-1, -1, 100}, {0, 1, 100}, {1, -1, 100}};
  for (const auto* tri : {nearTri, midTri, farTri}) {
    solid(Mesh::fromTriangles({tri[0], tri[1], tri[2]}, {{0, 1, 2}}), {}, Color::black());
  }
  auto sky = toRgba(kSky);
  const auto& vertices = build().vertices();
  ASSERT_EQ(vertices.size(), 9u);
  // Far to near: the far triangle first.
  for (int i = 0; i < 3; ++i) {
    const SDL_Color far = vertices[static_cast<std::size_t>(i)].color;
    const SDL_Color mid = vertices[static_cast<std::size_t>(3 + i)].color;
    const SDL_Color near = vertices[static_cast<std::size_t>(6 + i)].color;
    EXPECT_TRUE((Rgba{far.r, far.g, far.b}).near(sky, 0)) << "at the far clip";
    EXPECT_TRUE((Rgba{mid.r, mid.g, mid.b}).near({sky.r / 2, sky.g / 2, sky.b / 2}, 1))
        << "halfway into the fog";
    EXPECT_EQ(near.r + near.g + near.b, 0) << "before the fog starts";
  }
  camera_->fog = false;
  EXPECT_EQ(build().vertices()[0].color.r, 0) << "without fog";
}

TEST_F(MeshPassTest, NearBoxHidesAFarOneWhereTheyOverlap) {
  // The far one made last, so that only the far-to-near order can put the near one on top.
  solid(Mesh::box(), {0, 0, 6}, Color::rgb(220, 30, 30));
  solid(Mesh::box(), {0, 0, 12}, Color::rgb(30, 30, 220), {4, 4, 4});
  SurfacePtr frame = draw();
  ASSERT_TRUE(frame);
  const Rgba centre = pixelAt(*frame, kWidth / 2, kHeight / 2);
  EXPECT_GT(centre.r, 100);
  EXPECT_LT(centre.b, 60) << centre;
  // Beside the near box, still on the far one.
  const Rgba beside = pixelAt(*frame, kWidth / 2 + 70, kHeight / 2);
  EXPECT_GT(beside.b, 100) << beside;
  EXPECT_LT(beside.r, 60) << beside;
  // Above both: the sky.
  EXPECT_TRUE(pixelAt(*frame, kWidth / 2, 20).near(toRgba(kSky), 0));
}

TEST_F(MeshPassTest, ZeroBendDrawsExactlyTheUnbentFrame) {
  solid(Mesh::plane({10, 200}, 2, 40), {0, -2, 100}, Color::rgb(90, 90, 90));
  solid(Mesh::sphere(), {1, 0, 8}, Color::rgb(200, 120, 40), {2, 2, 2});
  SurfacePtr plain = draw();
  runtime_.createObject("Curved World").add<engine::CurvedWorld>().bend = {0, 0};
  SurfacePtr zero = draw();
  ASSERT_TRUE(plain && zero);
  ASSERT_EQ(plain->pitch, zero->pitch);
  EXPECT_EQ(std::memcmp(plain->pixels, zero->pixels, static_cast<std::size_t>(plain->pitch * plain->h)), 0);
}

TEST_F(MeshPassTest, BendMovesFarPointsMoreThanNearOnesInItsSign) {
  camera_->farClip = 400;
  // Two markers straight ahead, near and far; each drawn on its own.
  auto& nearMarker =
      *solid(Mesh::box({0.2f, 0.2f, 0.2f}), {0, 0, 5}, Color::white()).get<engine::MeshRenderer>();
  auto& farMarker = *solid(Mesh::box({4, 4, 4}), {0, 0, 300}, Color::white()).get<engine::MeshRenderer>();
  auto centreOf = [&](engine::MeshRenderer& marker) {
    nearMarker.setEnabled(&marker == &nearMarker);
    farMarker.setEnabled(&marker == &farMarker);
    Vec2 sum;
    const auto& v = build().vertices();
    for (const SDL_Vertex& vertex : v) sum += Vec2{vertex.position.x, vertex.position.y};
    return sum / static_cast<float>(v.size());
  };
  const Vec2 nearStraight = centreOf(nearMarker), farStraight = centreOf(farMarker);
  auto& curved = runtime_.createObject("Curved World").add<engine::CurvedWorld>();
  for (const Vec2 bend : {Vec2{0.2f, 0.3f}, Vec2{-0.25f, -0.4f}}) {
    curved.bend = bend;
    const Vec2 farShift = centreOf(farMarker) - farStraight, nearShift = centreOf(nearMarker) - nearStraight;
    EXPECT_GT(std::fabs(farShift.x), 10 * std::fabs(nearShift.x));
    EXPECT_GT(std::fabs(farShift.y), 10 * std::fabs(nearShift.y));
    // Right and up on screen (window y grows downwards) for positive values.
    EXPECT_GT(farShift.x * bend.x, 0);
    EXPECT_LT(farShift.y * bend.y, 0);
    // 300 ahead the marker moves by several lanes' widths: plain to see.
    EXPECT_GT(std::fabs(farShift.y), 35);
  }
}

}  // namespace
}  // namespace desktop::test
