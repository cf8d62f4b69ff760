// Where the agent should stand when it does not play the ball: its base
// between Defence pos and Attack pos by the ball, and the corrections for
// attack and for defence.
#pragma once

#include "world/geometry.h"

// An offside-aware player stands beyond the offside line; written by every
// call of calc_base_pos, 0 when the ball or the own direction is unknown.
extern int self_offside;

point calc_base_pos(point defence, point attack);
point Calc_offense_pos(point base);
point Calc_defense_pos(point base);
// Keeps a point of the side without the ball out of a restart's circle:
// outside play_on, with the set-play ball known, a point less than 11 m
// from it moves onto the line from it to the own goal, 11 m back.
point setplay_distance_rule(point p);

// Back to the start-up state, for tests.
void reset_formation();
