#include "play/positioning.h"

#include "runtime/agent_record.h"

pos_print_t pos_print;
int can_observe = 0;

// placeholder until the positioning behaviours are built
int fast_attacking() {
  agent_record.now_decide = 1;
  return 0;
}
int offensive_pos() {
  agent_record.now_decide = 1;
  return 0;
}
int defensive_pos() {
  agent_record.now_decide = 1;
  return 0;
}
void pos_print_params() {}

void reset_positioning() {
  pos_print = pos_print_t{};
  can_observe = 0;
}
