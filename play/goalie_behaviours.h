// The goalie's behaviours: its base position on the goal line, the
// sequence after a catch, and coming out against an attacker.
#pragma once

#include "world/geometry.h"

// The staged sequence after our goalie caught the ball.
struct after_catch_state_t {
  int stage;            // 0 idle, 1 move, 5 turn, 2 wait, 3 kick, 4 back off
  int stage_counter;    // runs left in the stage
  int saved_view_time;  // view time when the turn stage began
  double pass_estimate; // taken near the end of the wait
};
extern after_catch_state_t after_catch_state;

// "goalie base position"
int goalie_base_pos();
// The base point for the point of interest P: where the line from P to
// the matching point of the goal line crosses the line from the post on
// P's side to the deep point Shootable metres out, kept between the posts.
point goalie_base_target(point P);
// "goalie after catch ball"
int After_catch();
// "goalie one by one"
int one_by_one();
// Where the goalie meets the attacker's bisector; its direction (relative
// to the body) goes to *angle when given.
point calc_one_by_one(double* angle);
// One action with the ball in reach or coming: catch, shoot out or go.
void goalie_catch_or_clear();

// Back to the start-up state, for tests.
void reset_goalie_behaviours();
