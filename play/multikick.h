// The multi-kick planner: small kicks around the body until the ball lies
// where the final kick is strongest and points the right way.
#pragma once

#include "world/geometry.h"

struct multikick_state_t {
  int active;  // the ball was sent toward the final-kick position
  int start;   // cycle of that kick
};
extern multikick_state_t multikick_state;

// Whether one kick sends the ball to the relative point dst arriving with
// speed; the needed acceleration goes to *acc_out once computed.
int check_one_kick(polar dst, double speed, polar* acc_out);
// One step of the planner: the setter's answer for the final kick, 0 for a
// preparing step.
int fast_kick(polar dst, double speed);

// Back to the start-up state, for tests.
void reset_multikick();
