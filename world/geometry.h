// Relative (polar) and global (point) vectors and the conversions between
// the body frame and the field frame.
#pragma once

#include <cstdint>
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

inline constexpr double to_degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// An unknown direction.
inline constexpr double DIR_ERR = 20.0 * std::numbers::pi;
// The direction is the unknown one (within 0.0001 of DIR_ERR).
inline constexpr bool unknown_dir(double dir) {
  return dir - DIR_ERR < 0.0001 && DIR_ERR - dir < 0.0001;
}

// Set by the vector helpers instead of failing on an invalid operand.
extern int math_error;

// Two stored bit patterns: the default NaN an invalid operation produces
// (sign set, quiet, zero payload) and +infinity.
inline constexpr std::uint64_t default_nan_bits = 0xFFF8000000000000ULL;
inline constexpr std::uint64_t plus_inf_bits = 0x7FF0000000000000ULL;

// 1 when the 8 bytes of value are exactly the given pattern, else 0.
int double_bits_equal(double value, std::uint64_t pattern);
// Not-a-number and infinity tests used on command arguments and results.
// Any NaN (whatever its sign or payload) and either infinity is caught.
int is_nan_pattern(double v);
int is_inf_pattern(double v);

// Reduces a direction into [-pi, pi]. An unknown direction, a non-finite
// value or a magnitude beyond 10 pi gives 0 with math_error set; otherwise
// math_error is cleared.
double norm_angle(double a);

// (dist, dir) when it is a valid polar, else (0, 0) with math_error set;
// a valid call leaves math_error as it was.
polar make_polar(double dist, double dir);

// Vector operations. An invalid operand gives the error polar
// (2 x player_size, 0), 0 for the dot product, and sets math_error.
polar polar_add(polar a, polar b);
polar polar_sub(polar a, polar b);  // the vector from point b to point a
polar polar_negate(polar p);
double polar_dot(polar a, polar b);
double polar_length(polar p);
polar polar_rotate(polar p, double a);
polar polar_rotate_minus(polar p, double a);
// The point of the line through a and b that is nearest to the agent.
polar polar_component(polar a, polar b);

int points_equal(point p, point q);
point point_add(point p, point q);
point point_sub(point p, point q);
double point_distance(point p, point q);

// Conversions between the own body frame and the field frame, from the
// agent's own pos and body_dir.
point polar2glob(polar p);
polar glob2polar(point q);
// A velocity whose direction is measured from the relative direction
// sight, as a field-frame vector, and back; the way back sets math_error
// while the own direction is unknown.
point polar_to_global_vector(polar v, double sight);
polar global_vector_to_polar(point w, double sight);
