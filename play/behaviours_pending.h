// Flags of the set plays that the referee's messages reset; their writers
// in the decision layer do not exist yet.
#pragma once

// placeholder until the init position behaviour is built: the agent has
// reached its position for the restart
extern int init_pos_reached;
// placeholder until the set-play decisions are built: the ball position of
// the set play is valid
extern int setplay_ball_known;
