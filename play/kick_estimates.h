// The strongest kick the agent can give the ball toward a direction in
// this cycle, and what a kicked ball achieves: cycles to a distance, speed
// on arrival, the distance until it slows to a speed.
#pragma once

#include "world/geometry.h"

// The last strongest kick computed: kept for the cycle and world revision
// it was computed in and the (reduced) direction it was asked for. While
// the clock stands still the cycle stays, but a new see moves the ball.
struct max_kick_cache_t {
  int cycle;          // current_time of the computation; -2 while empty
  polar vector;       // acceleration and direction relative to the body
  double dir;         // the wanted direction, reduced
  unsigned revision;  // world_revision of the computation
};
extern max_kick_cache_t max_kick_cache;

// Ball travel with the server's ball_decay.
// Distance a ball started at ball_max_speed covers until it slows to v;
// 0 for a v outside [0, ball_max_speed], 210 when the ball never slows.
double max_speed_kick_reach(double v);
double ball_dist_until_speed(double u, double w);
// Cycles the ball needs for dist from speed u; 210 when it never gets there.
double ball_cycles_for_dist(double dist, double u);
double ball_speed_after_dist(double dist, double u);

// A whole number of degrees in [-180, 179] from one draw, in radians: the
// direction taken for a ball whose velocity is unknown.
double random_ball_direction();
// The ball's velocity in the body frame; an unknown one is taken as
// 0.1 x ball_max_speed in a random direction.
polar ball_velocity_rel();
// The same with an unknown velocity taken as no motion.
polar ball_motion();
// The kick of max_power whose sum with the ball's present velocity points
// along the relative direction dir; kept for one cycle, world revision
// and direction.
polar max_kick_vector(double dir);

// For the strongest kick along the relative direction dir (several kicks
// when Time_to_shoot allows them):
double get_maxkick_endtime(double dist, double dir);
double get_maxkick_endvel(double dist, double dir);
double get_maxkick_dist(double dir, double endvel);

// Back to the start-up state, for tests.
void reset_kick_estimates();
