// What the neck follows: set by the behaviours, carried along by the
// one-cycle prediction, stale after the next applied see.
#pragma once

#include "world/geometry.h"

struct tracked_object_t {
  int valid;
  int is_ball;
  int time;    // view time of field when set or last followed
  polar pos;   // relative position when set
  polar vel;   // velocity, direction from the line of sight
};

extern tracked_object_t tracked_object;

void set_tracked_object(polar pos, polar vel, int is_ball);
// Back to the start-up state (nothing tracked), for tests.
void reset_tracked_object();
