// Kick'n'go: kick the ball some metres ahead along a direction and run
// after it.
#pragma once

// a relative to the body; first is 1 in the first cycle of the dribble.
// Always 0.
int kick_n_go(double a, int first);
