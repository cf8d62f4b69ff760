#include "play/set_plays.h"

#include "runtime/agent_record.h"

kickin_state_t kickin_state;
observing_saved_t observing_saved = {-1, 0, 0};
int init_pos_reached = 0;

// placeholder until the scanning and set plays are built
int observing() {
  agent_record.now_decide = 1;
  return 0;
}
int see_ball() {
  agent_record.now_decide = 1;
  return 0;
}
int play_stopping() {
  agent_record.now_decide = 1;
  return 0;
}
int observing_2() {
  agent_record.now_decide = 0;
  return 0;
}
int kickin() {
  agent_record.now_decide = 0;
  return 0;
}
int kickin_helper() {
  agent_record.now_decide = 1;
  return 0;
}
int init_position() {
  agent_record.now_decide = 1;
  return 0;
}
void look_aside_ball(int) {}

void reset_set_plays() {
  kickin_state = kickin_state_t{};
  observing_saved = {-1, 0, 0};
  init_pos_reached = 0;
}
