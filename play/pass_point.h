// The rating of one pass: the ball kicked to the point P, taken there by
// the teammate standing at R (both relative to the agent).
#pragma once

#include "world/geometry.h"

// 0..1 (0 rejects the point); the wanted end speed goes to *endvel.
double estimate_pass_pos(polar P, polar R, int age, double* endvel);
