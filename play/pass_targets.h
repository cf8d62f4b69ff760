// The wanted arrival speed of a pass, the on-go point ahead of a runner
// and whether the corridor to it is free.
#pragma once

#include "world/geometry.h"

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
