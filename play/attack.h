// "attack player": presses the opponent who has the ball.
#pragma once

#include "world/geometry.h"

struct attack_state_t {
  double last_dist;    // his distance at the last run; 200 after he was lost
  point attack_point;  // where the player runs to
  int kickout;         // a kick-out dash was made in the last run
  int last_look;       // view time of the last request to follow him; -1 at start
};
extern attack_state_t attack_state;

int Attack_player();
void attack_print_params();

// Back to the start-up state, for tests.
void reset_attack();
