#include "play/goalie_behaviours.h"

after_catch_state_t after_catch_state;

// placeholder until the goalie behaviours are built
int goalie_base_pos() { return 0; }
// placeholder until the goalie behaviours are built
int After_catch() { return 0; }
// placeholder until the goalie behaviours are built
int one_by_one() { return 0; }
// placeholder until the goalie behaviours are built
point calc_one_by_one(double* angle) {
  if (angle) *angle = 0;
  return point{};
}
// placeholder until the goalie behaviours are built
void goalie_catch_or_clear() {}

void reset_goalie_behaviours() { after_catch_state = after_catch_state_t{}; }
