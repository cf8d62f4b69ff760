#include "play/movement.h"

// placeholder until the movement to a point is built
int go_to_xy(point, double, double, int, int, int) { return GO_ARRIVED; }
// placeholder until the movement to a point is built
int go_to_pos(point, double, int) { return 1; }

void reset_movement() {}
