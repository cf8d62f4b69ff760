// One step of the way to a global point: a turn, a dash or arrival.
#pragma once

#include "world/geometry.h"

// move_param flags of go_to_xy.
enum move_param_flag : int {
  MOVE_WATCH_BALL = 1,  // keep the ball in view while choosing the facing
  MOVE_BACKWARD = 2,    // walking backward is allowed
  MOVE_KEEP_BALL = 4,   // the ball must stay in view when turning
};

// Results of go_to_xy.
enum go_to_result : int {
  GO_MOVING = 0,         // a turn or dash was asked for
  GO_ARRIVED = 1,
  GO_OCCUPIED = 2,       // a teammate is already at the point
  GO_OUT_OF_RANGE = 3,
  GO_NO_DIRECTION = 4,   // the own body direction is unknown
};

// pace the wanted speed; need_dist the distance at which the point counts
// as reached; allways_flag 0 keeps away from a point a teammate occupies;
// need_avoidance 1 avoids a player in the way.
int go_to_xy(point pos, double pace, double need_dist, int allways_flag, int move_param,
             int need_avoidance);
// For the positioning behaviours: optional look-around, and on arrival a
// brake or a turn to the ball. 1 when the position is reached.
int go_to_pos(point target, double pace, int can_observe);

// Back to the start-up state, for tests.
void reset_movement();
