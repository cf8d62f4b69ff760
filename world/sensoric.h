// What the receive loop hands to the world model: each parsed message is
// applied from the current slot of the message ring, with the signals
// blocked.
#pragma once

// A body report: moves the clock, checks last cycle's commands and
// predicts the world one cycle on.
void process_sense_body();
// A see: the own pose, every seen object merged, the record completed.
void process_see();
// The referee's play modes and messages and the teammates' texts.
void Hear();
// The server's own parameters in place of the defaults.
void apply_server_params();

// Completes field for time t after any change: classification, merging,
// view flags, ghost deletion and the race to the ball.
void final_update(int t);
