#pragma once

#include "engine/scene.h"

namespace splashrun::templates {

// The objects a run places, throws and leaves behind. Each is built around its object's origin
// on the road (y = 0 is the road's surface) unless its own height is given.
engine::Template waterBalloonPickUp();  // a row of "Water_Baloon" pick-ups at balloon height
engine::Template enemy();               // "Enemy" in a lane: jump over or change lanes
engine::Template bar();                 // "Enemy" bar across a lane: roll under or jump over
engine::Template boss();                // "Enemy" with its "Enemy_Boss" zone ahead of it
engine::Template car();                 // "Cars", driving towards the runner
engine::Template wall();                // "Walls" across the road with its "Enemy_Wall" zone
engine::Template jumper();              // "Power_Ups" carrying a "Jump" trigger
engine::Template magnet();              // "Power_Ups" carrying a "Magnet" trigger
engine::Template thrownBalloon();       // the runner's "Player_Ball"
engine::Template enemyBalloon();        // a boss's balloon, tagged "Enemy"
engine::Template breakEffect();
engine::Template turnEffect();

}  // namespace splashrun::templates
