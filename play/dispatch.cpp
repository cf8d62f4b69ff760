#include "play/dispatch.h"

point kickoff_target;
int kickoff_pending = 0;
point setplay_ball_pos;
int setplay_ball_known = 0;

// placeholder until the play-mode dispatch is built
void decide_by_playmode() {}
// placeholder until the play-mode dispatch is built
void decide_pause() {}
// placeholder until the play-mode dispatch is built
void decide_kickoff(int) {}
// placeholder until the play-mode dispatch is built
void decide_freekick(int) {}
// placeholder until the play-mode dispatch is built
void decide_cornerkick(int) {}

void reset_dispatch() {
  kickoff_target = point{};
  kickoff_pending = 0;
  setplay_ball_pos = point{};
  setplay_ball_known = 0;
}
