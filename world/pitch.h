// The pitch and its penalty areas in the own team's frame (x toward the
// opponent goal), edges inside.
#pragma once

#include "world/geometry.h"
#include "world/helpers.h"

inline bool on_pitch(point p) { return point_in_rect(p.x, p.y, -52.5, -34, 52.5, 34) != 0; }

// margin grows the area on every side (the ball's radius, for a catch).
inline bool in_own_penalty_area(point p, double margin = 0) {
  return point_in_rect(p.x, p.y, -52.5 - margin, -20.16 - margin, -36 + margin,
                       20.16 + margin) != 0;
}

inline bool in_opponent_penalty_area(point p) {
  return point_in_rect(p.x, p.y, 36, -20.16, 52.5, 20.16) != 0;
}
