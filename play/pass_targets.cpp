#include "play/pass_targets.h"

// placeholder until the pass targets are built
double Endvel_pos(polar, polar, int, double* start) {
  if (start) *start = 0;
  return 0;
}
polar ongo_target(point p) { return glob2polar(p); }
int is_corridor_free(point, point) { return 0; }

void reset_pass_targets() {}
