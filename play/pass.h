// The pass behaviours: passing to a candidate or into a fixed area, the
// cross, receiving a pass and running for an on-go pass.
#pragma once

#include "world/geometry.h"

// The pass in progress on the passing side.
struct pass_mem_t {
  int stage;        // 0 no pass, 1 preparing or kicking, 2 the ball travels
  int first_kick;   // first run of a new pass
  int on_go;        // to the point ahead of a running receiver
  int mem_valid;    // vel, np and target_pos hold the final kick's prediction
  double vel;       // ball speed right after the final kick
  int unum;         // the receiver; -1 for a pass into space
  point target_pos; // global target
  point np;         // predicted ball one cycle after the final kick
};

// The receiving side.
struct recv_pass_state_t {
  point x_point;  // receive point announced by the passer
  int x_valid;
  int WaitPass;   // runs of "receive pass" left to wait for the ball
};

extern pass_mem_t pass_mem;
extern recv_pass_state_t recv_pass_state;
extern int reestimate_request;

int pass();
int pass_to_std_wing();
int pass_to_std_center();
int receive_pass();
int run_for_on_go();
// One run of the pass in progress toward the relative target.
int pass_to(polar target, double endvel, int on_go, int unum);
// The cross that "shoot" plays instead of a shot; always 0.
int cross_pass();

// Back to the start-up state, for tests.
void reset_pass();
