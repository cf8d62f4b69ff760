#include "play/pass_point.h"

// placeholder until the pass point estimate is built
double estimate_pass_pos(polar, polar, int, double* endvel) {
  if (endvel) *endvel = 0;
  return 0;
}
