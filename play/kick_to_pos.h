// Kick vectors: the acceleration that sends the ball to a relative point
// with a given arrival speed, or onto a relative point in one cycle.
#pragma once

#include "world/geometry.h"

polar Accelkick_to_pos(polar dst, double speed);
polar Kick_to_pos(polar dst);
// -1, 0 or 1: the side of a relative direction against the ball's.
int kick_zone(double dir);
