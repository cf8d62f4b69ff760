// How fast the agent gets somewhere: dashes along the body line, cycles to
// bring a point into reach, the first point of a moving object's path that
// the agent reaches in time, and which of two ball distances is better for
// control. They compute only; none issues a command.
#pragma once

#include "world/geometry.h"

// Set by get_optimal_cross when the stepped object leaves the pitch before
// the agent reaches it; cleared at the start of every call.
extern int cross_outfield;

// The server's player_max_speed as the estimates use it. Below 0.01 nobody
// gets anywhere in any count of cycles worth making, and a count toward
// such a limit would run for seconds: it counts as 0, a limit that lets
// nobody move.
double usable_max_speed();
// The largest magnitude of a count (cycles, stamina, power) taken from a
// server value: far beyond any game, far below where int arithmetic on it
// could overflow.
inline constexpr int count_bound = 1000000;
// v truncated toward zero, first bounded to [-count_bound, count_bound]; a
// value that is not a number gives count_bound.
int bounded_count(double v);

// 1 when the next-cycle ball distance a is better for control than b, -1
// otherwise; c is the control radius.
int better_control_dist(double a, double b, double c);
// Dashes to cover dist along the body line: fvel 1 forward, -1 backward, 0
// forward after one cycle spent turning; 200 for any other fvel.
int get_player_time_to(double dist, int fvel);
// Cycles to bring the relative point p into reach, a turn included.
int get_time_to_pos(polar p);
// The global point where the agent meets an object at the relative pos
// moving with vel (body frame), its speed decaying by decay per cycle; the
// agent's cycles go to *time (when given). safe adds a margin of cycles.
point get_optimal_cross(polar pos, polar vel, double decay, int* time, int safe);

// Back to the start-up state, for tests.
void reset_estimators();
