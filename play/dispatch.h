// The choice of a behaviour by play mode: play on, kick-offs, restarts of
// either side, corner kicks and pauses. Each decision stores one run
// function in behave and returns; none runs a behaviour.
#pragma once

#include "world/geometry.h"

// The formation point to take before a kick-off, and whether the agent
// still has to reach it.
extern point kickoff_target;
extern int kickoff_pending;
// The ball position remembered for a restart, and whether it is valid.
extern point setplay_ball_pos;
extern int setplay_ball_known;

void decide_by_playmode();
void decide_pause();
// Before a kick-off of the given side (1 left, 2 right).
void decide_kickoff(int side);
// Every restart but corner kicks, for the side that restarts.
void decide_freekick(int side);
void decide_cornerkick(int side);

// Back to the start-up state, for tests.
void reset_dispatch();
