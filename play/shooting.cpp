#include "play/shooting.h"

#include "runtime/agent_record.h"

shoot_cache_t shoot_cache = {{0, 0}, -1};
shoot_state_t shoot_state = {{0, 0}, 0, "null"};

// placeholder until the shooting is built: the opponent goal centre
polar shoot_vector() { return glob2polar(point{52.5, 0}); }
// placeholder until the shooting is built
double estimate_shoot() { return 0; }
// placeholder until the shooting is built
int shoot() {
  agent_record.now_decide = 0;
  return 0;
}
// placeholder until the shooting is built
void kick_print_params() {}

void reset_shooting() {
  shoot_cache = {{0, 0}, -1};
  shoot_state = {{0, 0}, 0, "null"};
}
