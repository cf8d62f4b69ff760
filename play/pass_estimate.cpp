#include "play/pass_estimate.h"

pass_task pass_candidate1;
pass_task pass_candidate2;
int cand_stale = 0;

void pass_init() {}

void pass_stat(FILE*) {}

// placeholder until the pass estimation is built
void pass_print_params() {}
// placeholder until the pass estimation is built: no candidates
double estimate_pass() {
  pass_candidate1.valid = 0;
  pass_candidate2.valid = 0;
  return 0;
}
// placeholder until the pass estimation is built
double estimate_teammate_pass(int, pass_task* out) {
  if (out) out->valid = 0;
  return 0;
}

void reset_pass_estimate() {
  pass_candidate1 = pass_task{};
  pass_candidate2 = pass_task{};
  cand_stale = 0;
}
