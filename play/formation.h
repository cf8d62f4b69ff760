// Where the agent should stand when it does not play the ball: its base
// between Defence pos and Attack pos by the ball, and the corrections for
// attack and for defence.
#pragma once

#include "world/geometry.h"

// An offside-aware player stands beyond the offside line.
extern int self_offside;

point calc_base_pos(point defence, point attack);
point Calc_offense_pos(point base);
point Calc_defense_pos(point base);

// Back to the start-up state, for tests.
void reset_formation();
