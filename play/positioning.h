// The behaviours that move a player without the ball to its formation
// position: "fast attacking", "offensive pos", "defensive pos".
#pragma once

#include "world/geometry.h"

struct pos_print_t {
  point target;
  double pace;
  int valid;
};
extern pos_print_t pos_print;
// The positioning behaviours look around while they walk.
extern int can_observe;

int fast_attacking();
int offensive_pos();
int defensive_pos();
void pos_print_params();

// Back to the start-up state, for tests.
void reset_positioning();
