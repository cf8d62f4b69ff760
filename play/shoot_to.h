// The two entry points through which behaviours kick the ball somewhere:
// to a relative point with a wanted arrival speed, or as hard as possible
// along a direction. Both first ask how long until an opponent interferes.
#pragma once

#include "world/geometry.h"

// Results of Shoot_to_vector and Shoot_to_dir.
enum shoot_result : int {
  SHOOT_KICKED = 0,        // a kick was placed in the motor slot
  SHOOT_PREPARING = 1,     // a stop or a planner step; call again next cycle
  SHOOT_NOT_KICKABLE = 2,  // the ball is not in reach
  SHOOT_FAILED = 3,        // target unknown or the setter refused the kick
};

// The answer of Time_to_shoot, kept for the cycle it was computed in
// (play_on only).
struct shoot_time_cache_t {
  int cycle;  // -2 while empty
  int value;
};
extern shoot_time_cache_t shoot_time_cache;

// Set while the kick is being prepared (a stop first, or the planner
// sending the ball toward the final-kick position).
extern int kick_preparing;

// Cycles (at least 1) before the nearest opponent can reach or tackle the
// ball; 11 when none is near.
int Time_to_shoot();
// dst relative; endvel the wanted speed at dst; init non-zero allows a
// preparing stop (the first kick of a pass or shot).
int Shoot_to_vector(polar dst, double endvel, int init);
// dir relative to the body; init as above.
int Shoot_to_dir(double dir, int init);

// Back to the start-up state, for tests.
void reset_shoot_to();
