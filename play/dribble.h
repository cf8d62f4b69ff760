// "dribble": moves the ball toward the local task, away from the danger.
#pragma once

#include "world/field.h"

int dribble();

// How the careful dribble holds the ball.
struct careful_hold {
  double dist;        // distance from the body at which the ball is held
  double dir;         // least angle between the ball and the danger direction
  double buffer;      // least distance of the ball from the body
  double danger_dir;  // direction of the danger, relative to the body
};

// The hold against the opponent O; without one the danger lies straight
// behind the local task.
careful_hold careful_hold_against(const player_record* O);
