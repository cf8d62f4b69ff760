#include "play/pass.h"

#include "runtime/agent_record.h"

pass_mem_t pass_mem;
recv_pass_state_t recv_pass_state;
int reestimate_request = 0;

// placeholder until the pass behaviours are built
int pass() {
  agent_record.now_decide = 0;
  return 0;
}
int pass_to_std_wing() {
  agent_record.now_decide = 0;
  return 0;
}
int pass_to_std_center() {
  agent_record.now_decide = 0;
  return 0;
}
int receive_pass() {
  agent_record.now_decide = 0;
  return 0;
}
int run_for_on_go() {
  agent_record.now_decide = 1;
  return 0;
}
int pass_to(polar, double, int, int) { return 0; }
int cross_pass() { return 0; }

void reset_pass() {
  pass_mem = pass_mem_t{};
  recv_pass_state = recv_pass_state_t{};
  reestimate_request = 0;
}
