#include "play/kick_n_go.h"

// placeholder until kick'n'go is built
int kick_n_go(double, int) { return 0; }
