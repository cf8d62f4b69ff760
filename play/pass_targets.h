// The wanted arrival speed of a pass, the on-go point ahead of a runner
// and whether the corridor to it is free.
#pragma once

#include "world/geometry.h"

// The last computed Endvel_pos, answered again for the same points within
// the same cycle (whatever the age).
struct endvel_cache_t {
  int cycle;           // current_time of the call; -2 before the first
  double end_speed;    // metres per cycle on arrival
  double start_speed;  // the kick speed that goes with it
  polar dest;
  polar src;
};
extern endvel_cache_t endvel_cache;

// dest the pass point, src the receiver, both relative; age the cycles
// since the receiver's record was updated. The kick speed goes to *start
// when given.
double Endvel_pos(polar dest, polar src, int age, double* start);
// The on-go point of a player at the global p, relative to the agent.
polar ongo_target(point p);
// 1 when no opponent blocks the corridor from `from` toward `to`.
int is_corridor_free(point from, point to);

// Back to the start-up state, for tests.
void reset_pass_targets();
