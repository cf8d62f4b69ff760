// "intercept ball": to a moving or lying ball, ending as soon as it is in
// reach.
#pragma once

#include "world/geometry.h"

enum intercept_mode_code : int {
  INTERCEPT_NONE = 0,
  INTERCEPT_NONTURN = 1,
  INTERCEPT_SHORTEST = 2,  // named in the log, never chosen
  INTERCEPT_OPTIMAL = 3,
  INTERCEPT_ONE_STEP = 4,
  INTERCEPT_DIRECT = 5,
  INTERCEPT_DIRECT_TO_US = 6,
  INTERCEPT_DIRECT_OUT_US = 7,
};

struct intercept_plan_t {
  int CalcNeed;          // compute the plan anew at the next call
  point dst_pos;         // global destination
  int time;              // cycles left of the plan
  char target_text[64];  // what the player is doing, for the log
  int intercept_mode;    // the way chosen in this cycle
  int last_run;          // current_time of the last run; -2 before the first
};
extern intercept_plan_t intercept_plan;

// Run function of "intercept ball": 1 in the cycle the plan's destination
// is reached, else 0. A call made while it runs (through a behaviour it
// runs itself) returns 0 at once and changes nothing.
int intercept_ball();
void intercept_print_params();

// Back to the start-up state, for tests.
void reset_intercept();
