// Kick vectors: the acceleration that sends the ball to a relative point
// with a given arrival speed, or onto a relative point in one cycle. Both
// only compute; the caller turns the vector into a kick. An unknown ball
// velocity is taken as 0.1 x ball_max_speed in a random direction.
#pragma once

#include "world/geometry.h"

// The kick (relative to the body) that sends the ball from where it lies
// to the relative point dst, arriving there with speed.
polar Accelkick_to_pos(polar dst, double speed);
// The kick that carries the ball onto the relative point dst in one cycle
// (that cycle's decay not counted).
polar Kick_to_pos(polar dst);
// -1, 0 or 1: the side of a relative direction against the ball's (0 for
// an unknown direction).
int kick_zone(double dir);
