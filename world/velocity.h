// Velocities of seen objects relative to the line of sight, from what one
// see (or two successive sees) shows.
#pragma once

#include "link/parser.h"
#include "world/geometry.h"

// From the distance and direction changes the server reports for a near
// object (its direction already in the body frame), plus the own velocity.
// 1 when out was written, 0 without changes (or without out). decay is
// only traced.
int calc_vel(const seen_object& object, polar* out, double decay);

// From the ball's relative positions at the previous see (old) and at the
// see of time t (new), removing the own move and turn of the cycle between.
// 1 when out was written (wholly, or only its direction when the sees are
// more than a cycle apart), 0 otherwise.
int Alt_calc_vel(polar old_pos, polar new_pos, polar* out, int is_ball, int t);
