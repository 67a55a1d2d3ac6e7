#pragma once

#include <string>
#include <vector>

#include "engine/math.h"

namespace engine {

enum class Shape { Rect, RoundedRect, Circle, Triangle, Polygon, Diamond, Star };

// A picture described in code: a shape of a size (world units for sprites, reference
// pixels for UI images). Polygons list their points around the centre.
struct Sprite {
  Shape shape = Shape::Rect;
  Vec2 size{1, 1};
  std::vector<Vec2> points;
  float cornerRadius = 0;  // for RoundedRect, as a fraction of the shorter side
  std::string name;        // what it depicts, for logs and tests

  static Sprite rect(Vec2 size = {1, 1}) { return {Shape::Rect, size, {}, 0, "rect"}; }
  static Sprite rounded(Vec2 size, float radius = 0.2f) {
    return {Shape::RoundedRect, size, {}, radius, "rounded"};
  }
  static Sprite circle(float diameter = 1) { return {Shape::Circle, {diameter, diameter}, {}, 0, "circle"}; }
  static Sprite triangle(Vec2 size = {1, 1}) { return {Shape::Triangle, size, {}, 0, "triangle"}; }
  static Sprite diamond(Vec2 size = {1, 1}) { return {Shape::Diamond, size, {}, 0, "diamond"}; }
  static Sprite star(float diameter = 1) { return {Shape::Star, {diameter, diameter}, {}, 0, "star"}; }
  static Sprite polygon(std::vector<Vec2> points) {
    return {Shape::Polygon, {1, 1}, std::move(points), 0, "polygon"};
  }
};

}  // namespace engine
