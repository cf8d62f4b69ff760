// Pass estimation: every teammate rated as the receiver of a pass, the two
// best passes kept.
#pragma once

#include <cstdio>

#include "world/geometry.h"

// One rated pass.
struct pass_task {
  int valid;      // holds a pass of the last estimate
  int on_go;      // to the point ahead of the running receiver
  polar vector;   // the pass point relative to the agent
  double endvel;  // wanted ball speed on arrival
  int unum;       // the receiver's number; -1 when his record has none
};

extern pass_task pass_candidate1;
extern pass_task pass_candidate2;
// The last estimate made pass_candidate1 a teammate whose record is old.
extern int cand_stale;

// Start-up hook of the pass module; does nothing.
void pass_init();
// Statistics hook of the report; writes nothing into the log given.
void pass_stat(FILE* log);
// Print-params of the pass behaviours.
void pass_print_params();
// The rating of the best pass, 0..1; fills the candidates.
double estimate_pass();
// Rates the teammate at index of teammates into *out; 0 and out->valid 0
// when he is rejected.
double estimate_teammate_pass(int index, pass_task* out);

// Back to the start-up state, for tests.
void reset_pass_estimate();
