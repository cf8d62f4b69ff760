// Counters of the decision cycle that force a new choice when a behaviour
// or a play mode lasts too long.
#pragma once

extern int watchdog_decide;       // running cycles since the behaviour was chosen
extern unsigned watchdog_mode;    // running cycles since the last play-mode change
// Whether TM1 was faster to the ball than the agent in the previous cycle.
extern int prev_tm1_ahead;

// Back to the start-up state, for tests.
void reset_watchdog();
