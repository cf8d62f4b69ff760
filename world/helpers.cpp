/*
 * Pure calculations on numbers and directions with no state of their own, though the angle
 * functions go through norm_angle and so touch math_error. The series functions rest on one sum, u
 * + u*d + u*d^2 and so on over n cycles, solved for different unknowns, so their formulas must
 * stay consistent with each other. Degenerate input mostly gets a fixed fallback value instead of
 * an error.
 */
#include "world/helpers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double pi = std::numbers::pi;
// The "never" of the decaying-motion formulas.
constexpr double never = 210.0;

}  // namespace

// The bounds are tested before the narrow interval, so ramp(3, 2, 2) is 1 and ramp(2, 2, 2) is
// 0.5. A normal case: ramp(3, 2, 6) is 0.25.
double ramp(double x, double lo, double hi) {
  if (hi < lo) return 0.0;
  if (x > hi) return 1.0;
  if (x < lo) return 0.0;
  if (std::fabs(hi - lo) < 0.0001) return 0.5;
  return (x - lo) / (hi - lo);
}

double dmax(double a, double b) { return a > b ? a : b; }
double dmin(double a, double b) { return a < b ? a : b; }
int imax(int a, int b) { return a > b ? a : b; }
int imin(int a, int b) { return a < b ? a : b; }

int point_in_rect(double x, double y, double x1, double y1, double x2, double y2) {
  return (x1 <= x2 && y1 <= y2 && x1 <= x && x <= x2 && y1 <= y && y <= y2) ? 1 : 0;
}

// Without decay (d exactly 1) every sum below is the plain sum of equal
// terms; the geometric form would divide by zero there.

double series_distance(double u, double d, double n) {
  if (n > 0) {
    if (d == 1.0) return u * n;
    return u * (1.0 - std::pow(d, n)) / (1.0 - d);
  }
  return d < 1.0 ? u / (1.0 - d) : never;
}

double series_distance_to_speed(double u, double w, double d) {
  if (!(w < u)) return 0.0;
  // An undecaying speed never falls: the distance is unbounded.
  if (d == 1.0) return never;
  return (u - w) / (1.0 - d);
}

double series_steps(double u, double d, double dist) {
  if (d < 0 || u <= 0.001) return never;
  if (d == 1.0) return dist / u;
  // r is d to the power n, solved from series_distance. With u = 1, d = 0.5 and dist = 1.5 it is
  // 0.25, and the logarithms give 2 cycles. At the full run-out r reaches 0 and has no logarithm,
  // hence the test below.
  const double r = 1.0 - dist * (1.0 - d) / u;
  if (r <= 1e-10) return never;
  return std::log(r) / std::log(d);
}

double series_first_speed(double d, double dist, double n) {
  if (n > 0) {
    if (d == 1.0) return dist / n;
    return dist * (1.0 - d) / (1.0 - std::pow(d, n));
  }
  return d <= 1.0 ? dist * (1.0 - d) : 0.0;
}

double series_last_speed(double d, double dist, double n) {
  if (n > 0) return series_first_speed(d, dist, n) * std::pow(d, n);
  return 0.0;
}

double angle_diff(double a, double b) { return norm_angle(norm_angle(b) - norm_angle(a)); }

double angle_bisector_ccw(double a, double b) {
  const double a1 = norm_angle(a);
  double b1 = norm_angle(b);
  // Lifts b above a so that the mean falls on the counterclockwise arc from a to b: 135 and -135
  // degrees become 135 and 225, with the bisector at 180.
  if (a1 > b1) b1 += 2.0 * pi;
  return norm_angle((a1 + b1) / 2.0);
}

double angle_bisector_opposite(double a, double b) {
  return norm_angle(angle_bisector_ccw(a, b) + pi);
}

double angle_bisector_near(double a, double b) {
  const double c = angle_bisector_ccw(a, b);
  const double o = angle_bisector_opposite(a, b);
  return std::fabs(angle_diff(a, c)) < std::fabs(angle_diff(a, o)) ? c : o;
}

double law_of_sines_angle(double a, double b, double C) {
  if (std::fabs(b) < 0.0001) return 0.0;
  // A ratio at or beyond 1 (no such triangle, or a right angle) is taken
  // as the right angle of its sign.
  const double s = std::clamp(a * std::sin(norm_angle(C)) / b, -1.0, 1.0);
  return std::asin(s);
}

double abs_law_of_sines(double a, double b, double C) {
  return std::fabs(law_of_sines_angle(a, b, C));
}

double law_of_cosines(double a, double b, double C) {
  const double s = a * a + b * b - 2.0 * std::fabs(a * b) * std::cos(C);
  return s > 0 ? std::sqrt(s) : 0.0;
}

point line_intersection(double x1, double y1, double x2, double y2,
                        double x3, double y3, double x4, double y4) {
  const bool vertical1 = std::fabs(x2 - x1) <= 0.1;
  const bool vertical2 = std::fabs(x4 - x3) <= 0.1;
  if (vertical1 && vertical2) return {0.0, 0.0};
  const double k1 = vertical1 ? 0.0 : (y2 - y1) / (x2 - x1);
  const double c1 = y1 - k1 * x1;
  const double k2 = vertical2 ? 0.0 : (y4 - y3) / (x4 - x3);
  const double c2 = y3 - k2 * x3;
  if (vertical1) return {x1, k2 * x1 + c2};
  if (vertical2) return {x3, k1 * x3 + c1};
  // Near-equal slopes would divide by almost zero. The result looks the same as a true crossing at
  // the origin, so a caller cannot tell the two apart.
  if (std::fabs(k1 - k2) <= 0.01) return {0.0, 0.0};
  return {(c2 - c1) / (k1 - k2), (k1 * c2 - k2 * c1) / (k1 - k2)};
}

point perpendicular_foot(double x1, double y1, double x2, double y2, double px, double py) {
  if (std::fabs(x1 - x2) <= 0.1) return {x1, py};
  const double k = (y1 - y2) / (x1 - x2);
  const double c = y1 - k * x1;
  if (std::fabs(k) <= 0.1) return {px, y1};
  if (std::fabs(k * px + c - py) < 0.0001) return {px, py};
  const double kn = -1.0 / k;
  // Crosses the line with its perpendicular through (px, py). For y = x and the point (2, 0), k is
  // 1, kn is -1 and x is 1, so the foot is (1, 1).
  const double x = (py - kn * px - c) / (k - kn);
  return {x, k * x + c};
}
