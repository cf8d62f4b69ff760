#include "play/kick_estimates.h"

// placeholder until the maximal kick estimates are built
double max_speed_kick_reach(double) { return 0; }
double ball_dist_until_speed(double, double) { return 0; }
double ball_cycles_for_dist(double, double) { return 210; }
double ball_speed_after_dist(double, double) { return 0; }
double random_ball_direction() { return 0; }
polar ball_velocity_rel() { return polar{0, 0}; }
polar max_kick_vector(double dir) { return polar{0, dir}; }
double get_maxkick_endtime(double, double) { return 210; }
double get_maxkick_endvel(double, double) { return 0; }
double get_maxkick_dist(double, double) { return 0; }

void reset_kick_estimates() {}
