#include "play/estimators.h"

int cross_outfield = 0;

// placeholder until the interception estimators are built
int better_control_dist(double a, double b, double) { return a < b ? 1 : -1; }
// placeholder until the interception estimators are built
int get_player_time_to(double, int) { return 0; }
// placeholder until the interception estimators are built
int get_time_to_pos(polar) { return 0; }
// placeholder until the interception estimators are built
point get_optimal_cross(polar pos, polar, double, int* time, int) {
  if (time) *time = 0;
  return polar2glob(pos);
}

void reset_estimators() { cross_outfield = 0; }
