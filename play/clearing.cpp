#include "play/clearing.h"

// placeholder until the clearing is built
int Clear_ball() {
  agent_record.now_decide = 0;
  return 0;
}
// placeholder until the shoot-out is built
int shootout() {
  agent_record.now_decide = 1;
  return 0;
}
// placeholder until the clearing is built
double clear_threshold() { return 0.2; }
// placeholder until the stop of the ball is built
void stop_ball() {}
// placeholder until the ball action is built
void choose_ball_action() {}
// placeholder until the ball action is built
behave_fn ball_action_rule(double, double, double) { return nullptr; }

void reset_clearing() {}
