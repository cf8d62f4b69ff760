// "search ball" and "slowly go to ball".
#pragma once

// The search's memory between calls.
struct search_saved_t {
  int Time;    // cycle of the last call that continued the search
  int Ticks;   // calls spent in the current stage
  int Second;  // stage 2 has made its half turn
  int Stage;   // 1 turned to the ball, 2 wide view, 3 going to the formation point
  int VTime;   // view time of the see with which the current look began
};
extern search_saved_t Saved;

int search_ball();
int slowly_go_to_ball();

// Back to the start-up state, for tests.
void reset_search();
