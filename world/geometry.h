// Relative (polar) and global (point) vectors and the conversions between
// the body frame and the field frame.
#pragma once

#include <numbers>

// A relative vector: distance in metres, direction in radians measured
// from the own body direction (degrees only on the wire).
struct polar {
  double dist;
  double dir;
};

// A global position or vector in the own team's field frame, metres;
// x points toward the opponent goal.
struct point {
  double x;
  double y;
};

// An unknown direction.
inline constexpr double DIR_ERR = 20.0 * std::numbers::pi;

// Set by the vector helpers instead of failing on an invalid operand.
extern int math_error;

// Temporary until the geometry lands in full.
polar glob2polar(point q);
