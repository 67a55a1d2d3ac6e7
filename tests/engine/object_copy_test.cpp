/*
 * Copies small object trees with copyObject and checks what the copy takes over, what it leaves
 * behind and where it ends up. The first two tests look at fields, children, pose, parent and
 * waking, using a journal that source and copy both write to. The last two step the runtime after
 * copying, to show that copied bodies and colliders take part in 2D and 3D physics apart from
 * their sources.
 */
#include "engine/object_copy.h"

#include <gtest/gtest.h>

#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/physics2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/physics3d/collider3d.h"
#include "engine/physics3d/physics3d.h"
#include "engine/physics3d/rigidbody.h"
#include "engine/render/audio_source.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/label.h"
#include "tests/engine/probe.h"

namespace engine {
namespace {

using testing::Probe;
using testing::StartedRuntimeTest;

// A probe that can be copied: its copies report into the same journal under their own label.
class CopyableProbe : public Probe {
 public:
  using Probe::Probe;
  int setting = 0;
  // Uses the copy constructor, so new fields are carried over without changes here. A class
  // derived from this one needs its own clone, or its copies would be plain CopyableProbes.
  std::unique_ptr<Component> clone() const override { return std::make_unique<CopyableProbe>(*this); }
};

class ObjectCopyTest : public StartedRuntimeTest {};

TEST_F(ObjectCopyTest, CopiesComponentsAndChildrenAtTheSourcesPoseAndWakesThemWhenBuilt) {
  std::vector<std::string> journal;
  Object& source = runtime.createObject("tree");
  source.setTag("Scenery");
  source.transform().localPosition = {3, 4, 1};
  source.transform().localScale = {2, 2, 1};
  auto& look = source.add<SpriteRenderer>();
  look.sprite = Sprite::star(2);
  look.color = Color::rgb(10, 200, 30);
  look.sortingOrder = 7;
  source.add<CopyableProbe>(&journal, "copied").setting = 42;
  Object& branch = runtime.createObject("branch", &source);
  branch.transform().localPosition = {1, 0, 0};
  branch.add<Label>().text = "leaf";
  Object& hidden = runtime.createObject("hidden", &source);
  hidden.setActive(false);
  // Drops whatever was written while the source was built, so the entries compared below belong to
  // the copying alone.
  journal.clear();

  // With no pose or parent given, the copy takes the source's own pose and becomes a root.
  Object& copy = copyObject(source);
  EXPECT_EQ(copy.name(), "tree");
  EXPECT_EQ(copy.tag(), "Scenery");
  EXPECT_EQ(copy.parent(), nullptr);
  EXPECT_EQ(copy.transform().position(), (Vec3{3, 4, 1}));
  EXPECT_EQ(copy.transform().localScale, (Vec3{2, 2, 1}));
  auto* copiedLook = copy.get<SpriteRenderer>();
  ASSERT_NE(copiedLook, nullptr);
  EXPECT_NE(copiedLook, &look);
  EXPECT_EQ(copiedLook->sprite.shape, Shape::Star);
  EXPECT_EQ(copiedLook->color, look.color);
  EXPECT_EQ(copiedLook->sortingOrder, 7);
  // A cloned component must belong to the new object; one still tied to the source would act on
  // the wrong object.
  EXPECT_EQ(&copiedLook->object(), &copy);
  EXPECT_EQ(copy.get<CopyableProbe>()->setting, 42);
  EXPECT_EQ(journal, (std::vector<std::string>{"copied.awake", "copied.onEnable"}))
      << "the copy wakes once it is whole";

  ASSERT_EQ(copy.children().size(), 2u);
  EXPECT_EQ(copy.child(0)->get<Label>()->text, "leaf");
  // The branch sits at local x 1 under a scale of 2 and a parent at (3, 4, 1), so its world x is 3
  // + 1 x 2 = 5.
  EXPECT_EQ(copy.child(0)->transform().position(), (Vec3{5, 4, 1})) << "children keep their local pose";
  EXPECT_FALSE(copy.child(1)->activeSelf()) << "inactive children are copied inactive";
  EXPECT_EQ(source.children().size(), 2u) << "the source is untouched";

  Object& shelf = runtime.createObject("shelf");
  shelf.transform().localPosition = {10, 0, 0};
  // An uneven scale, so that the copy's size cannot be right by dividing by one common factor.
  shelf.transform().localScale = {1.6f, 0.5f, 1};
  // The quarter turn lays the copy's x axis along the shelf's y axis, where the scale is 0.5. To
  // stay 2 wide in the world the copy needs a local x scale of 4, and along its own y axis 2 / 1.6
  // = 1.25.
  Object& placed = copyObject(source, {-1, 0, 0}, Quat::euler(0, 0, 90), &shelf);
  EXPECT_EQ(placed.parent(), &shelf);
  EXPECT_NEAR(placed.transform().lossyScale().x, 2, 1e-5) << "the copy is drawn as big as its source";
  EXPECT_NEAR(placed.transform().lossyScale().y, 2, 1e-5);
  // The branch's local x of 1 now points up and reaches 1 x 4 x 0.5 = 2. A local scale worked out
  // without the turn would be 1.25 and give only 0.625.
  EXPECT_NEAR(placed.child(0)->transform().position().y, 2, 1e-4) << "its children keep their world reach";
  // The position passed in is a world position: under the shelf at x 10 with scale 1.6 it becomes
  // local x (-1 - 10) / 1.6 = -6.875.
  EXPECT_NEAR(placed.transform().position().x, -1, 1e-5);
  EXPECT_NEAR(placed.transform().angleZ(), 90, 1e-3);
}

TEST_F(ObjectCopyTest, WhatCannotBeCopiedIsLeftOutAndACopyNeverGoesInsideItself) {
  std::vector<std::string> journal;
  Object& source = runtime.createObject("holder");
  source.add<Probe>(&journal);  // a plain probe has no clone
  source.add<AudioSource>().clip = "ding";
  Object& inner = runtime.createObject("inner", &source);
  // Started before the copy is made, so that a playing state carried over would show up below.
  source.get<AudioSource>()->play();

  // The wanted parent is a child of the source, so the copy would land inside the tree being
  // copied. The parent is dropped and the copy becomes a root.
  Object& copy = copyObject(source, &inner);
  EXPECT_EQ(copy.get<Probe>(), nullptr);
  ASSERT_NE(copy.get<AudioSource>(), nullptr);
  EXPECT_EQ(copy.get<AudioSource>()->clip, "ding");
  EXPECT_FALSE(copy.get<AudioSource>()->isPlaying()) << "a copy does not inherit what its source is doing";
  EXPECT_EQ(copy.parent(), nullptr) << "a parent inside the source would make the copy endless";
  // Only the copied inner: the copy holds no further copy of itself.
  EXPECT_EQ(copy.children().size(), 1u);
}

TEST_F(ObjectCopyTest, ACopiedBodyAndColliderJoinThePhysicsWorldOnTheirOwn) {
  // Without gravity the balls move only by the velocities set here and by what they hit.
  Physics2D::of(runtime).setGravity({0, 0});
  Object& wall = runtime.createObject("wall");
  // The wall is 1 wide, so its near face is at x 1.5 and a ball of radius 0.5 touches it with its
  // centre at x 1. At speed 5 the source gets there in 0.2 s.
  wall.transform().localPosition = {2, 0, 0};
  wall.add<BoxCollider2D>().size = {1, 4};
  Object& ball = runtime.createObject("ball");
  auto& body = ball.add<Rigidbody2D>();
  ball.add<CircleCollider2D>().radius = 0.5f;
  body.setVelocity({5, 0});
  // Gets the source moving before it is copied, so a speed of zero on the copy means something.
  harness.frames(1);

  Object& second = copyObject(ball, {-3, 0, 0}, Quat::identity());
  auto* secondBody = second.get<Rigidbody2D>();
  ASSERT_NE(secondBody, nullptr);
  EXPECT_EQ(secondBody->velocity(), (Vec2{0, 0})) << "a copied body starts at rest";
  secondBody->setVelocity({0, 2});
  harness.frames(30);
  EXPECT_LT(ball.transform().position().x, 1.6f) << "the source still meets the wall";
  EXPECT_NEAR(second.transform().position().x, -3, 1e-3) << "each body moves on its own";
  EXPECT_GT(second.transform().position().y, 0.5f);
  // The copied box is 4 tall around y 3, so it spans y 1 to 5 right across the second ball's way
  // up at x -3.
  Object& wallCopy = copyObject(wall, {-3, 3, 0}, Quat::identity());
  harness.frames(60);
  EXPECT_LT(second.transform().position().y, 3) << "the copied wall stands in the world too";
  (void)wallCopy;
}

TEST_F(ObjectCopyTest, ThreeDimensionalBodiesCollidersAndMeshesAreCopiedToo) {
  Physics3D::of(runtime);
  Object& crate = runtime.createObject("crate");
  crate.transform().localPosition = {0, 10, 0};
  crate.add<Rigidbody>();
  crate.add<BoxCollider>().size = {2, 1, 1};
  crate.add<MeshRenderer>().color = Color::rgb(200, 120, 40);
  // The crate gathers speed and falls below 10 first. The copy must not take over that speed, and
  // the head start is why the crate is still the lower one at the end.
  harness.frames(10);
  // Five units to the side, the copy spans x 4 to 6 and the crate -1 to 1, so they cannot touch as
  // they fall.
  Object& copy = copyObject(crate, {5, 10, 0}, Quat::identity());
  ASSERT_NE(copy.get<Rigidbody>(), nullptr);
  ASSERT_NE(copy.get<BoxCollider>(), nullptr);
  EXPECT_EQ(copy.get<BoxCollider>()->size, (Vec3{2, 1, 1}));
  EXPECT_EQ(copy.get<MeshRenderer>()->color, Color::rgb(200, 120, 40));
  EXPECT_EQ(copy.get<Rigidbody>()->velocity(), (Vec3{0, 0, 0})) << "a copied body starts at rest";
  harness.frames(10);
  EXPECT_LT(copy.transform().position().y, 10) << "the copy falls in the world on its own";
  EXPECT_LT(crate.transform().position().y, copy.transform().position().y);
}

}  // namespace
}  // namespace engine
