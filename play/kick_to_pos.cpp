#include "play/kick_to_pos.h"

// placeholder until the kicks to a position are built
polar Accelkick_to_pos(polar dst, double) { return dst; }
polar Kick_to_pos(polar dst) { return dst; }
int kick_zone(double) { return 0; }
